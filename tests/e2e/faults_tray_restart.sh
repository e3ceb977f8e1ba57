#!/usr/bin/env bash
# The notification area's host dies and another one starts: the program keeps running,
# docks its icon again in the new host, and the icon's menu still ends it with 0.
# Usage: faults_tray_restart.sh VISTREL
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/tray_lib.sh"
source "$(dirname "$0")/faults_lib.sh"
binary=$1
tray_begin faults-tray-restart openbox trayer
e2e_start_display 96 1920x1200
tray_start_openbox
tray_start_trayer

e2e_start_app "$binary"
W=$(e2e_find_window Brivane.ScreenshotTool)
[ -n "$W" ] || { fail "the main window appears"; cat "$E2E_TMP/app.err"; e2e_finish; }
I=$(tray_wait_icon vistrel)
[ -n "$I" ] && ok "the icon docks in the first host" || { fail "the icon docks in the first host"; e2e_finish; }

for round in 1 2; do
  tray_stop "$TRAYER_PID"
  tray_wait_no_icon vistrel && ok "round $round: the host is gone, and the icon with it" ||
    fail "round $round: the icon is gone with its host"
  kill -0 "$E2E_APP_PID" 2>/dev/null && ok "round $round: the program keeps running without a host" ||
    fail "round $round: the program keeps running without a host"
  tray_start_trayer
  I=$(tray_wait_icon vistrel)
  [ -n "$I" ] && ok "round $round: the icon docks again in the new host ($(printf '0x%x' "$I"))" ||
    { fail "round $round: the icon docks again in the new host"; e2e_finish; }
done

# The restored icon still answers: a double click brings the hidden window back.
xdotool windowactivate --sync "$W" 2>/dev/null
xdotool key --clearmodifiers alt+F4
e2e_wait_withdrawn "$W" && ok "the close box hides the window" || fail "the close box hides the window"
win_geometry "$I"
xdotool mousemove --sync $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H / 2)) click --repeat 2 --delay 80 1
e2e_wait_viewable "$W" && ok "a double click on the new icon restores the window" ||
  fail "a double click on the new icon restores the window"
faults_exit_through_tray "$I"
e2e_finish
