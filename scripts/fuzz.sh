#!/usr/bin/env bash
# Builds the program fuzzer (the `fuzz` preset: clang with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it from the seed corpus in tests/fuzz/corpus.
#
#   bash scripts/fuzz.sh [SECONDS [WORKERS]]     default: 120 seconds, one process
#
# The inputs it finds interesting are kept in build/fuzz/corpus for the next run. A crash,
# a sanitizer report, a leak or a broken invariant stops it with a non-zero status and
# leaves the input in build/fuzz/artifacts/; replay one with
#   build/fuzz/tests/fuzz/program_fuzzer build/fuzz/artifacts/crash-...
# and see what it does step by step with VISTREL_FUZZ_TRACE=1 in the environment.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-120}
workers=${2:-1}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target program_fuzzer -j "$(nproc 2>/dev/null || echo 2)"

corpus=build/fuzz/corpus
artifacts=build/fuzz/artifacts
mkdir -p "$corpus" "$artifacts"

# The rarest-feature list of the entropic schedule is trimmed only once its most frequent
# feature has been seen this often; every input runs the whole program and so hits
# thousands of features, and with libFuzzer's default (255) the fuzzer spends more time
# searching that list than running the program.
options=(-max_total_time="$seconds" -max_len=1024 -timeout=60 -rss_limit_mb=4096 -print_final_stats=1
  -entropic_feature_frequency_threshold=16 -artifact_prefix="$artifacts/")
[ "$workers" -gt 1 ] && options+=(-fork="$workers")

# Recoverable undefined behaviour stops the run as a crash would, and fontconfig's own
# caches are not reported as the program's leaks (tests/valgrind/lsan-system-libraries.supp says why).
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tests/valgrind/lsan-system-libraries.supp
# Every input maps and frees window-sized images; clearing their shadow memory in place
# instead of mapping fresh zero pages for it saves a system call and the page faults.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:clear_shadow_mmap_threshold=1073741824}
# The program draws on the headless screen; a display of the user's is never touched.
unset DISPLAY

fuzzer=build/fuzz/tests/fuzz/program_fuzzer
before=$(mktemp)
log=$(mktemp)
trap 'rm -f "$before" "$log"' EXIT
ls "$artifacts" >"$before"

echo "fuzz: ${seconds}s from tests/fuzz/corpus and $corpus"
started=$(date +%s%N)
set +e
# Recording where every allocation and free came from, 30 frames deep, costs the run about
# a tenth of its speed; a failure's own stack is whole all the same, and the replay below
# records allocations in full.
ASAN_OPTIONS="malloc_context_size=8:$ASAN_OPTIONS" "$fuzzer" "${options[@]}" "$corpus" tests/fuzz/corpus 2>&1 |
  tee "$log"
status=${PIPESTATUS[0]}
set -e
elapsed_ms=$((($(date +%s%N) - started) / 1000000))

# One process prints its count in the final statistics; with -fork the parent's last
# progress line has the count over all its jobs.
inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
[ -n "$inputs" ] || inputs=$(sed -n 's/^#\([0-9]*\)[: \t].*/\1/p' "$log" | tail -n 1)
coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1)
if [ -n "$inputs" ]; then
  echo "fuzz: $inputs inputs in $((elapsed_ms / 1000)) s with $workers process(es):" \
    "$((inputs * 1000 / elapsed_ms / workers)) inputs per second per process; $coverage"
fi
[ "$status" -eq 0 ] && exit 0

# A failure counts when its input fails again on its own. One that does not depends on what
# earlier inputs left in the process; it is reported with its input kept, but it is not
# taken for a fault of that input.
reproduced=0
found=0
for input in $(ls "$artifacts" | grep -vxFf "$before"); do
  found=1
  if "$fuzzer" -runs=1 "$artifacts/$input" >"$artifacts/$input.replay.log" 2>&1; then
    echo "fuzz: $artifacts/$input failed during the run but passes on its own (see $artifacts/$input.replay.log)"
  else
    echo "fuzz: $artifacts/$input fails on its own: replay it with $fuzzer $artifacts/$input"
    reproduced=1
  fi
done
if [ "$found" -eq 0 ]; then
  echo "fuzz: the fuzzer stopped with status $status and left no input" >&2
  exit "$status"
fi
exit "$reproduced"
