#!/usr/bin/env bash
# Measures Vistrel against the bare reference program (tools/reference_screen: Xlib,
# cairo drawing on the window, pango) on a private X server: the median time from exec to
# the first complete frame on the server; the median peak resident memory (VmHWM) and the
# median resident memory once that frame is shown and the program has settled (half a
# second later); the CPU time used over idle seconds; and how many times each waited for
# the X server before its first frame (one run with the round-trip counter preloaded).
# Both programs report their first frame through W32_FIRST_FRAME_FD.
#
#   RUNS=20 IDLE_SECONDS=10 DPI=96 [BUILD_DIR=build/mine] bash scripts/measure-startup.sh
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${RUNS:-20}
idle_seconds=${IDLE_SECONDS:-10}
dpi=${DPI:-96}

# BUILD_DIR names an already configured build to use instead of the default preset's.
build=${BUILD_DIR:-build/default}
bash scripts/install-deps.sh all
[ -n "${BUILD_DIR:-}" ] || cmake --preset default >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target vistrel reference_screen startup_probe round_trip_counter

probe=$build/tests/bench/startup_probe
counter=$(realpath "$build/tests/bench/libround_trip_counter.so")
declare -A program=(
  [vistrel]=$build/app/vistrel
  [reference]=$build/tools/reference_screen/reference_screen
)

work=$(mktemp -d)
xvfb=
cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# -displayfd picks a free display and names it once the server listens; -noreset keeps the
# server's state between the programs' connections.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -dpi "$dpi" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
if [ ! -s "$work/display" ]; then
  echo "measure-startup: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -1 "$work/display")"
unset W32_DRIVER W32_SCREEN W32_DPI

failed=0
probe_once() {  # name, kind of measure (the file it goes to), what it is called, extra probe options...
  local name=$1 kind=$2 what=$3
  shift 3
  local line
  # What the programs say on stderr (a missing notification area, say) is kept apart and
  # shown only when a measure fails.
  if line=$("$probe" "$@" -- "${program[$name]}" 2>>"$work/$name.stderr" | grep '^startup_ns='); then
    echo "$line" >>"$work/$name.$kind"
  else
    echo "measure-startup: $name gave no $what:" >&2
    tail -5 "$work/$name.stderr" >&2
    failed=1
  fi
}

# One unmeasured start of each first, so that both find the fonts and their caches in
# memory alike; then the two alternate, so that drift on the machine touches both.
for name in vistrel reference; do "$probe" --settle-ms 0 -- "${program[$name]}" >/dev/null 2>&1 || true; done
for _ in $(seq "$runs"); do
  for name in vistrel reference; do probe_once "$name" runs measure; done
done
for name in vistrel reference; do
  probe_once "$name" round_trips "round-trip count" --settle-ms 0 --count-round-trips "$counter"
  probe_once "$name" idle "idle measure" --idle-seconds "$idle_seconds"
done

field() {  # file, key: the values of one key, one a line
  sed -n "s/.*\\b$2=\\([-0-9]*\\).*/\\1/p" "$1" 2>/dev/null
}
median() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

declare -A startup_ms peak_kib rss_kib idle_ms round_trips
for name in vistrel reference; do
  startup_ms[$name]=$(field "$work/$name.runs" startup_ns | median | awk '{ if ($1 == "nan") print "nan"; else printf "%.1f", $1 / 1e6 }')
  peak_kib[$name]=$(field "$work/$name.runs" peak_rss_kib | median)
  rss_kib[$name]=$(field "$work/$name.runs" rss_kib | median)
  idle_ms[$name]=$(field "$work/$name.idle" idle_cpu_ms | median)
  round_trips[$name]=$(field "$work/$name.round_trips" round_trips | median)
done

ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { if (a == "nan" || b == "nan" || b == 0) print "n/a"; else printf "%.3f", a / b }'
}

echo
echo "Start-up on Xvfb at $dpi DPI, median of $runs runs each; idle CPU over $idle_seconds s"
printf '%-28s %10s %10s %8s  %s\n' "" vistrel reference ratio target
row() {  # label, key of the figures, target
  local -n figures=$2
  printf '%-28s %10s %10s %8s  %s\n' "$1" "${figures[vistrel]}" "${figures[reference]}" \
    "$(ratio "${figures[vistrel]}" "${figures[reference]}")" "$3"
}
row "exec to first frame ms" startup_ms "<= 0.85"
row "peak resident memory KiB" peak_kib "<= 0.85"
row "resident memory 0.5 s on KiB" rss_kib "<= 0.85"
printf '%-28s %10s %10s %8s  %s\n' "idle CPU ms" "${idle_ms[vistrel]}" "${idle_ms[reference]}" "" "0"
printf '%-28s %10s %10s %8s  %s\n' "X round trips to 1st frame" "${round_trips[vistrel]}" "${round_trips[reference]}" "" \
  "<= 8"
exit $failed
