// A click on the Delay card to the frame that shows its next value: the injected press and
// release reach the main window, on_click changes the state and invalidates, and the
// repaint presents the new frame. Its reference redraws the bare scene after the same
// change of state.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstdint>

#include "app_session.h"
#include "ratio_report.h"
#include "reference_scene.h"
#include "reference_window.h"
#include "win32/testing.h"

namespace {

void click_to_frame(benchmark::State& state) {
  bool ran = false;
  uint64_t presents = 0;
  const int exit_code = bench::run_demo_screen(static_cast<int>(state.range(0)), [&](const bench::RunningApp& app) {
    ran = true;
    const POINT delay_card = bench::device_centre(app, 24, 211, 238, 263);
    const uint64_t before = bench::presents_of(app.window);
    for (auto _ : state) {
      win32::testing::click_client(app.window, delay_card);
      win32::testing::pump();
    }
    presents = bench::presents_of(app.window) - before;
  });
  if (!ran) {
    state.SkipWithError("the program never reached its message loop");
    return;
  }
  if (exit_code != 0) state.SkipWithError("the program did not end through its Exit command");
  state.counters["presents_per_click"] =
      benchmark::Counter(static_cast<double>(presents) / static_cast<double>(state.iterations()));
}

void reference_click(benchmark::State& state) {
  reference::Scene scene(static_cast<float>(state.range(0)) / 96.0f, reference::LayoutReuse::cached);
  bench::ReferenceWindow window(scene);
  const bench::CairoContext cr = window.context();
  reference::SceneState shown;
  for (auto _ : state) {
    shown.delay_index = (shown.delay_index + 1) % 3;
    scene.draw(cr.get(), shown);
    window.present();
  }
}

BENCHMARK(click_to_frame)->ArgName("dpi")->Arg(96)->Arg(144)->Arg(192)->Unit(benchmark::kMicrosecond);
BENCHMARK(reference_click)->ArgName("dpi")->Arg(96)->Arg(144)->Arg(192)->Unit(benchmark::kMicrosecond);

const bool registered = bench::register_ratio({"click_to_frame", "reference_click", ""});

}  // namespace
