#!/usr/bin/env bash
# Builds the benchmarks in the default (release) preset and runs them: a full repaint at
# 96, 144 and 192 DPI, a click-to-frame round trip and the GDI objects a repaint makes, each
# beside its bare cairo and pango reference, then the ratios; then 10,000 clicks that must
# leave memory and the layer's live objects flat. Arguments go to the benchmark program
# (for instance --benchmark_filter=repaint); ratios are of CPU time per iteration.
set -euo pipefail
cd "$(dirname "$0")/.."

# BUILD_DIR names an already configured build to use instead of the default preset's.
build=${BUILD_DIR:-build/default}
bash scripts/install-deps.sh all
[ -n "${BUILD_DIR:-}" ] || cmake --preset default >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target vistrel_bench click_soak

# Without arguments each benchmark runs five times, interleaved with the others so that a
# change in the machine's load touches both sides of a ratio alike, and the medians count.
if [ $# -eq 0 ]; then
  set -- --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
fi
echo "=== benchmarks"
W32_DRIVER=headless "$build/tests/bench/vistrel_bench" "$@"
echo
echo "=== 10,000 clicks"
W32_DRIVER=headless "$build/tests/bench/click_soak" 144
