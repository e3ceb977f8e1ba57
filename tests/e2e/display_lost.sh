#!/usr/bin/env bash
# The X server going away under the running program: it says so once on stderr and ends,
# neither hanging nor crashing.
# Usage: display_lost.sh VISTREL
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
binary=$1
e2e_begin display-lost
e2e_start_display 96 1280x1024
xvfb_pid=${E2E_PIDS[0]}
e2e_start_wm

e2e_start_app "$binary"
W=$(e2e_find_window Brivane.ScreenshotTool)
[ -n "$W" ] || { fail "the main window appears"; cat "$E2E_TMP/app.err"; e2e_finish; }
kill -9 "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
e2e_wait_exit "$E2E_APP_PID"
if [ "$EXIT_STATUS" == running ]; then
  fail "the program ends when the display goes away"
else
  ok "the program ends when the display goes away (status $EXIT_STATUS)"
  [ "$EXIT_STATUS" -lt 128 ] && ok "it ends by itself, not by a signal" ||
    fail "it ends by itself, not by a signal ($EXIT_STATUS)"
fi
err=$(app_messages)
check_eq "one line on stderr" 1 "$(grep -c . <<<"$err")"
grep -q 'lost the connection to the X display' <<<"$err" && ok "it says the display was lost: $err" ||
  fail "it says the display was lost: '$err'"
e2e_finish
