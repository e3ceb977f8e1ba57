// What the demo screen's paint asks of GDI for every shape and text: a font, a brush and
// (per repaint) a memory DC made and deleted. Their references are beside them, in
// reference_object_bench.cpp.
#include <benchmark/benchmark.h>
#include <windows.h>

#include "object_sizes.h"
#include "ratio_report.h"
#include "win32/testing.h"

namespace {

void create_font(benchmark::State& state) {
  win32::testing::use_headless(1920, 1080, 144);
  for (auto _ : state) {
    HFONT font = CreateFontW(-bench::font_pixels, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, TEXT("Segoe UI"));
    benchmark::DoNotOptimize(font);
    DeleteObject(font);
  }
  win32::testing::reset_layer();
}

void create_brush(benchmark::State& state) {
  win32::testing::use_headless(1920, 1080, 144);
  for (auto _ : state) {
    HBRUSH brush = CreateSolidBrush(RGB(124, 77, 255));
    benchmark::DoNotOptimize(brush);
    DeleteObject(brush);
  }
  win32::testing::reset_layer();
}

void create_memory_dc(benchmark::State& state) {
  win32::testing::use_headless(1920, 1080, 144);
  HDC screen = GetDC(nullptr);
  for (auto _ : state) {
    HDC dc = CreateCompatibleDC(screen);
    benchmark::DoNotOptimize(dc);
    DeleteDC(dc);
  }
  ReleaseDC(nullptr, screen);
  win32::testing::reset_layer();
}

BENCHMARK(create_font);
BENCHMARK(create_brush);
BENCHMARK(create_memory_dc);

const bool registered_font = bench::register_ratio({"create_font", "reference_font_description", ""});
const bool registered_brush = bench::register_ratio({"create_brush", "reference_solid_pattern", ""});
const bool registered_dc = bench::register_ratio({"create_memory_dc", "reference_image_context", ""});

}  // namespace
