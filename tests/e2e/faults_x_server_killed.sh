#!/usr/bin/env bash
# The X server dies under the running program: it must notice, say so on stderr and end by
# itself, neither hanging nor crashing.
# Usage: faults_x_server_killed.sh VISTREL
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/tray_lib.sh"
source "$(dirname "$0")/faults_lib.sh"
binary=$1
e2e_begin faults-x-killed
e2e_start_display 96 1920x1200
xvfb_pid=${E2E_PIDS[0]}
e2e_start_wm

e2e_start_app "$binary"
W=$(e2e_find_window Brivane.ScreenshotTool)
[ -n "$W" ] || { fail "the main window appears"; cat "$E2E_TMP/app.err"; e2e_finish; }
ok "the program runs ($(printf '0x%x' "$W"))"

kill -KILL "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
faults_wait_exit "$E2E_APP_PID" 20
if [ "$EXIT_STATUS" == running ]; then
  fail "the program ends once the X server is gone"
  kill -KILL "$E2E_APP_PID" 2>/dev/null
else
  ok "the program ends once the X server is gone (status $EXIT_STATUS)"
  [ "$EXIT_STATUS" -ne 0 ] && [ "$EXIT_STATUS" -lt 128 ] && ok "with a failure status, not a signal" ||
    fail "with a failure status, not a signal: $EXIT_STATUS"
fi
err=$(cat "$E2E_TMP/app.err")
grep -qiE 'display|X server|connection' <<<"$err" && ok "it says why on stderr: $(head -1 <<<"$err")" ||
  fail "it says why on stderr: '$err'"
e2e_finish
