#!/usr/bin/env bash
# The notification-area menu's commands on the built program under IceWM: Escape closes the
# menu and nothing else, "Open" brings the hidden window back, and "Settings" while the
# window is hidden restores the window first and then shows the settings window over it.
# Usage: menu_commands.sh VISTREL DPI
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
. "$here/tray_lib.sh"
binary=$1
dpi=$2
E2E_SCALE=$((dpi * 1000 / 96))
e2e_begin "menu-commands-$dpi"
e2e_start_display "$dpi" 1920x1200
e2e_start_wm

tray_start_app "$binary"

# open_menu: a right click on the icon; sets M and the menu's geometry MX MY MW MH.
open_menu() {
  xdotool mousemove --sync $icon_x $icon_y click 3
  M=$(wait_typed_window POPUP_MENU)
  [ -n "$M" ] || { fail "a right click opens the menu"; e2e_finish; }
  win_geometry "$M"
  MX=$WIN_X MY=$WIN_Y MW=$WIN_W MH=$WIN_H
}
# choose FRACTION: clicks the menu at that fraction (of a thousand) of its height; the
# items are Open, Settings, a separator and Exit, top to bottom.
choose() {
  xdotool mousemove --sync $((MX + MW / 2)) $((MY + MH * $1 / 1000)) click 1
}

open_menu
xdotool key Escape
wait_no_typed_window POPUP_MENU && ok "Escape closes the menu" || fail "Escape closes the menu"
xwininfo -id "$W" | grep -q IsViewable && ok "the window stays as it was" || fail "the window stays as it was"
kill -0 "$E2E_APP_PID" 2>/dev/null && ok "the program still runs" || fail "the program still runs"

xdotool windowminimize "$W"
e2e_wait_withdrawn "$W" && ok "minimising hides the window" || fail "minimising hides the window"
open_menu
choose 220
e2e_wait_viewable "$W" && ok "Open brings the window back" || fail "Open brings the window back"
wait_no_typed_window POPUP_MENU && ok "the menu closes after a choice" || fail "the menu closes after a choice"

xdotool windowactivate --sync "$W" 2>/dev/null
xdotool key --clearmodifiers alt+F4
e2e_wait_withdrawn "$W" && ok "the close box hides the window" || fail "the close box hides the window"
open_menu
choose 480
S=$(e2e_find_window Brivane.ScreenshotTool.Settings)
[ -n "$S" ] && ok "Settings opens the settings window" || fail "Settings opens the settings window"
xwininfo -id "$W" | grep -q IsViewable && ok "Settings restores the main window too" ||
  fail "Settings restores the main window too"
if [ -n "$S" ]; then
  win_geometry "$W"
  main_cx=$((WIN_X + WIN_W / 2))
  win_geometry "$S"
  check_near "the settings window is centred over the main window" "$main_cx" $((WIN_X + WIN_W / 2)) 1
fi
check_eq "nothing on stderr" "" "$(cat "$E2E_TMP/app.err")"
e2e_finish
