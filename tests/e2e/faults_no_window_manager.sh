#!/usr/bin/env bash
# No window manager: nobody frames, places or activates the windows, and a request to
# activate one (_NET_ACTIVE_WINDOW) goes unanswered. The program still shows its window
# where it asked, answers clicks, opens the settings window and its tray menu, and ends.
# Both windows carry their icon for whichever window manager comes later.
# Usage: faults_no_window_manager.sh VISTREL
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/tray_lib.sh"
source "$(dirname "$0")/faults_lib.sh"
binary=$1
tray_begin faults-no-wm trayer
e2e_start_display 96 1920x1200
tray_start_trayer

e2e_start_app "$binary"
# Without a window manager there is no client list: look for the viewable window itself.
W=$(wait_first viewable_main_windows)
[ -n "$W" ] || { fail "the main window appears"; cat "$E2E_TMP/app.err"; e2e_finish; }
ok "the main window is mapped without a window manager"
# icon_sizes WINDOW: the image sizes of the window's _NET_WM_ICON, as xprop reads them.
icon_sizes() { xprop -id "$1" _NET_WM_ICON 2>/dev/null | sed -n 's/.*Icon (\([0-9]*\) x \([0-9]*\)).*/\1x\2/p' | xargs; }
check_eq "the main window's icon" "16x16 32x32 48x48" "$(icon_sizes "$W")"
win_geometry "$W"
check_eq "client width" 500 "$WIN_W"
check_eq "client height" 650 "$WIN_H"
faults_click_changes_pixels "$W" 369 237 && ok "a click on the Format card redraws the window" ||
  fail "a click on the Format card redraws the window"

I=$(tray_wait_icon vistrel)
[ -n "$I" ] || { fail "the icon docks"; e2e_finish; }
# "Settings" restores and activates the main window, then shows the settings window: the
# activation requests go nowhere, and nothing waits for them.
win_geometry "$I"
xdotool mousemove --sync $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H / 2)) click 3
M=$(wait_typed_window POPUP_MENU)
[ -n "$M" ] && ok "the tray menu opens" || { fail "the tray menu opens"; e2e_finish; }
win_geometry "$M"
xdotool mousemove --sync $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H * 3 / 8)) click 1
S=""
for _ in $(seq 200); do
  S=$(xdotool search --onlyvisible --class '^Brivane\.ScreenshotTool\.Settings$' 2>/dev/null | head -1)
  [ -n "$S" ] && break
  sleep 0.05
done
[ -n "$S" ] && ok "\"Settings\" shows the settings window" || fail "\"Settings\" shows the settings window"
check_eq "the settings window's icon" "16x16 32x32 48x48" "$(icon_sizes "$S")"
kill -0 "$E2E_APP_PID" 2>/dev/null && ok "the program runs on" || fail "the program runs on"
check_eq "the tray holds the icon's slot" 1 "$(trayer_slots | wc -l)"
faults_exit_through_tray "$I"
wait_none trayer_slots && ok "the tray gives the slot up" || fail "the tray keeps a slot: $(trayer_slots)"
e2e_finish
