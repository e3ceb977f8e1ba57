#!/usr/bin/env bash
# The start-up probe against stand-in programs: a run that ends as told gives its measure;
# one that ends early, or crashes on the probe's SIGTERM, fails and says how it ended.
# Usage: startup_probe_test.sh STARTUP_PROBE
set -uo pipefail
probe=$1
ulimit -c 0
failures=0
err=$(mktemp)
trap 'rm -f "$err"' EXIT

# The stand-ins report their first frame on fd 3, as the probe's W32_FIRST_FRAME_FD says,
# with the time since boot, rounded up to the next hundredth of a second, for the monotonic
# clock's (which never runs ahead of it).
report="awk '{ printf \"%.0f\\n\", (\$1 + 0.01) * 1e9 }' /proc/uptime >&3; exec 3>&-"
# name | expected probe status | text expected on stderr (empty: none) | program
cases=(
  "ends when told|0||$report; while :; do sleep 0.05; done"
  "crashes while measured|1|ended on its own: it was killed by signal 11|$report; kill -SEGV \$\$"
  "crashes when told to end|1|told to end, was killed by signal 11|trap 'trap - TERM; kill -SEGV \$\$' TERM; $report; while :; do sleep 0.05; done"
  "fails before its first frame|1|closed its report before a first frame and exited with status 3|exit 3"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name want_status want_text program <<<"$entry"
  out=$("$probe" --settle-ms 200 --timeout-seconds 10 -- sh -c "$program" 2>"$err")
  status=$?
  if [ "$status" != "$want_status" ]; then
    echo "FAIL - $name: the probe answered $status, expected $want_status ($(cat "$err"))"
    failures=$((failures + 1))
  elif [ -n "$want_text" ] && ! grep -qF "$want_text" "$err"; then
    echo "FAIL - $name: stderr lacks '$want_text': '$(cat "$err")'"
    failures=$((failures + 1))
  elif [ "$want_status" = 0 ] && ! grep -q '^startup_ns=[0-9]' <<<"$out"; then
    echo "FAIL - $name: no measure printed: '$out'"
    failures=$((failures + 1))
  else
    echo "ok   - $name"
  fi
done
[ "$failures" -eq 0 ] && echo PASS || echo "FAILED: $failures check(s)"
exit $((failures > 0))
