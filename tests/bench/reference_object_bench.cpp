// The cairo and pango objects a bare program makes where the demo screen's paint makes a
// font, a brush and a memory DC.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include "object_sizes.h"
#include "reference_font.h"

namespace {

void reference_font_description(benchmark::State& state) {
  for (auto _ : state) {
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family_static(font, reference::ui_font_family().c_str());
    pango_font_description_set_absolute_size(font, bench::font_pixels * PANGO_SCALE);
    pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    benchmark::DoNotOptimize(font);
    pango_font_description_free(font);
  }
}

void reference_solid_pattern(benchmark::State& state) {
  for (auto _ : state) {
    cairo_pattern_t* pattern = cairo_pattern_create_rgb(124 / 255.0, 77 / 255.0, 1.0);
    benchmark::DoNotOptimize(pattern);
    cairo_pattern_destroy(pattern);
  }
}

// A memory DC starts with a 1x1 bitmap to draw on; the bare equivalent is a 1x1 image and
// a context on it.
void reference_image_context(benchmark::State& state) {
  for (auto _ : state) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(image);
    benchmark::DoNotOptimize(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
  }
}

BENCHMARK(reference_font_description);
BENCHMARK(reference_solid_pattern);
BENCHMARK(reference_image_context);

}  // namespace
