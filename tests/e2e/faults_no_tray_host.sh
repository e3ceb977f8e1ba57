#!/usr/bin/env bash
# No notification area at all: the program still starts, shows its window and answers
# clicks; closing the window only hides it, and the icon appears as soon as a host starts
# later, with the "Exit" that ends the program.
# Usage: faults_no_tray_host.sh VISTREL
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/tray_lib.sh"
source "$(dirname "$0")/faults_lib.sh"
binary=$1
tray_begin faults-no-tray openbox trayer
e2e_start_display 96 1920x1200
tray_start_openbox

e2e_start_app "$binary"
W=$(e2e_find_window Brivane.ScreenshotTool)
[ -n "$W" ] || { fail "the main window appears without a tray host"; cat "$E2E_TMP/app.err"; e2e_finish; }
ok "the main window appears without a tray host"
xdotool windowactivate --sync "$W" 2>/dev/null
faults_click_changes_pixels "$W" 131 237 && ok "a click on the Delay card redraws the window" ||
  fail "a click on the Delay card redraws the window"
click_client "$W" 459 41
S=$(e2e_find_window Brivane.ScreenshotTool.Settings)
[ -n "$S" ] && ok "the settings button opens the settings window" || fail "the settings button opens the settings window"

xdotool windowactivate --sync "$W" 2>/dev/null
xdotool key --clearmodifiers alt+F4
e2e_wait_withdrawn "$W" && ok "the close box hides the window" || fail "the close box hides the window"
sleep 1
kill -0 "$E2E_APP_PID" 2>/dev/null && ok "the program keeps running, waiting for a host" ||
  fail "the program keeps running, waiting for a host"

tray_start_trayer
I=$(tray_wait_icon vistrel)
[ -n "$I" ] && ok "the icon appears once a host starts" || { fail "the icon appears once a host starts"; e2e_finish; }
faults_exit_through_tray "$I"
e2e_finish
