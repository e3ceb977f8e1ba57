// The references for a repaint: the demo screen drawn straight with cairo and pango into a
// window-sized image, then handed on to a screen buffer as a present would, once with
// fonts and layouts made per frame and once with them kept.
#include <benchmark/benchmark.h>

#include "reference_scene.h"
#include "reference_window.h"

namespace {

void reference_per_frame(benchmark::State& state) {
  reference::Scene scene(static_cast<float>(state.range(0)) / 96.0f, reference::LayoutReuse::per_frame);
  bench::ReferenceWindow window(scene);
  const reference::SceneState shown;
  for (auto _ : state) {
    scene.draw(window.context().get(), shown);
    window.present();
  }
}

void reference_cached(benchmark::State& state) {
  reference::Scene scene(static_cast<float>(state.range(0)) / 96.0f, reference::LayoutReuse::cached);
  bench::ReferenceWindow window(scene);
  const bench::CairoContext cr = window.context();
  const reference::SceneState shown;
  for (auto _ : state) {
    scene.draw(cr.get(), shown);
    window.present();
  }
}

BENCHMARK(reference_per_frame)->ArgName("dpi")->Arg(96)->Arg(144)->Arg(192)->Unit(benchmark::kMicrosecond);
BENCHMARK(reference_cached)->ArgName("dpi")->Arg(96)->Arg(144)->Arg(192)->Unit(benchmark::kMicrosecond);

}  // namespace
