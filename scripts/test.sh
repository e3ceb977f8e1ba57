#!/usr/bin/env bash
# Builds Vistrel twice (a release build and an AddressSanitizer + UndefinedBehaviorSanitizer
# build) and runs every test tier in each: layer, framework and app tests on the headless
# driver, and the end-to-end tests under a private X server; and before them a short fuzzing
# run of the whole program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh all

jobs=$(nproc 2>/dev/null || echo 2)
status=0
# The fuzzer goes first so that the run ends with CTest's summary.
echo "=== fuzz: two minutes from the seed corpus"
bash scripts/fuzz.sh 120 || status=1
for preset in default sanitize; do
  echo "=== $preset build"
  cmake --preset "$preset" -DVISTREL_TESTS=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== $preset tests"
  ctest --preset "$preset" -j "$jobs" || status=1
done
exit $status
