#!/usr/bin/env bash
# The program started before any notification area: it says so once on stderr and keeps
# running; the icon appears when a tray starts, and again when that tray is killed and
# restarted.
# Usage: tray_late_host.sh VISTREL
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
. "$here/tray_lib.sh"
app=$1
message='vistrel: no notification area is running; the icon will appear when one starts'

tray_begin tray-late-host trayer openbox
e2e_start_display 96 1280x1024
tray_start_openbox
e2e_start_app "$app"
main=$(e2e_find_window Brivane.ScreenshotTool)
[ -n "$main" ] || { fail "the main window appeared"; e2e_finish; }
wait_line "$E2E_TMP/app.err" "^$message\$" && ok "the missing notification area is said" ||
  fail "stderr: $(cat "$E2E_TMP/app.err")"
check_eq "no icon without a tray" "" "$(tray_icons vistrel)"

tray_start_trayer
icon=$(tray_wait_icon vistrel)
[ -n "$icon" ] && ok "the icon appears once a tray starts" || fail "the icon did not appear in the new tray"

tray_stop "$TRAYER_PID"
tray_wait_no_icon vistrel || fail "the icon outlived its tray"
kill -0 "$E2E_APP_PID" 2>/dev/null && ok "the program keeps running without a tray" || fail "the program ended"
tray_start_trayer
again=$(tray_wait_icon vistrel)
[ -n "$again" ] && ok "the icon is back in the restarted tray" || fail "the icon did not come back"

# The restarted tray's icon still works: a double click restores the hidden window.
xdotool windowminimize "$main"
e2e_wait_unmapped "$main" || fail "the window stayed after minimising"
win_geometry "$again"
xdotool mousemove --sync $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H / 2)) click --repeat 2 --delay 80 1
e2e_wait_viewable "$main" && ok "the re-docked icon restores the window" || fail "the re-docked icon is dead"

check_eq "the message was said once" 1 "$(grep -c "^$message\$" "$E2E_TMP/app.err")"
check_eq "and nothing else" 1 "$(wc -l <"$E2E_TMP/app.err")"
e2e_finish
