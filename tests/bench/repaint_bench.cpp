// A full repaint of the demo screen through the framework's own path on the headless
// screen: the window is invalidated and updated, so WM_PAINT runs BeginPaint, the memory
// DC and bitmap, the application's paint, BitBlt, EndPaint and the present.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstdint>

#include "app_session.h"
#include "ratio_report.h"
#include "win32/testing.h"

namespace {

void repaint(benchmark::State& state) {
  bool ran = false;
  uint64_t presents = 0;
  const int exit_code = bench::run_demo_screen(static_cast<int>(state.range(0)), [&](const bench::RunningApp& app) {
    ran = true;
    const uint64_t before = bench::presents_of(app.window);
    for (auto _ : state) {
      InvalidateRect(app.window, nullptr, FALSE);
      UpdateWindow(app.window);
    }
    presents = bench::presents_of(app.window) - before;
  });
  if (!ran) {
    state.SkipWithError("the program never reached its message loop");
    return;
  }
  if (exit_code != 0) state.SkipWithError("the program did not end through its Exit command");
  // Every frame must reach the screen; a path that skipped the present would look fast.
  state.counters["presents_per_frame"] =
      benchmark::Counter(static_cast<double>(presents) / static_cast<double>(state.iterations()));
}

BENCHMARK(repaint)->ArgName("dpi")->Arg(96)->Arg(144)->Arg(192)->Unit(benchmark::kMicrosecond);

const bool registered_cached = bench::register_ratio({"repaint", "reference_cached", "0.8"});
const bool registered_per_frame = bench::register_ratio({"repaint", "reference_per_frame", ""});

}  // namespace
