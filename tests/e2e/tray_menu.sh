#!/usr/bin/env bash
# The program's notification-area icon in IceWM's tray: docked and drawn, a single click
# that does nothing, a double click that restores the hidden window, the tooltip, the menu
# at the pointer on a right click, and "Exit" ending the program with 0, icon gone.
# Usage: tray_menu.sh VISTREL DPI
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
. "$here/tray_lib.sh"
app=$1
dpi=${2:-96}

tray_begin tray-menu-$dpi
e2e_start_display "$dpi" 1280x1024
e2e_start_wm
e2e_start_app "$app"
main=$(e2e_find_window Brivane.ScreenshotTool)
[ -n "$main" ] || { fail "the main window appeared"; e2e_finish; }
icon=$(tray_wait_icon vistrel)
[ -n "$icon" ] || { fail "the icon docked in the tray"; e2e_finish; }
ok "the icon docked in the tray"
win_geometry "$icon"
IX=$WIN_X IY=$WIN_Y IW=$WIN_W IH=$WIN_H
cx=$((IX + IW / 2)) cy=$((IY + IH / 2))
colours=$(wait_colours docked "$IX" "$IY" "$IW" "$IH" 3)
img=$E2E_TMP/docked.png
[ "$colours" -ge 3 ] && ok "the icon is drawn ($colours colours)" || fail "the icon area is flat (${colours:-?} colours)"
black=$(/usr/bin/convert "$img" -crop "${IW}x${IH}+${IX}+${IY}" +repage -fill white +opaque black \
  -format '%[fx:mean<0.5]' info: 2>/dev/null)
check_eq "the icon is not a black box" 0 "$black"

xdotool windowminimize "$main"
e2e_wait_unmapped "$main" && ok "minimising hides the window" || fail "the window stayed after minimising"

xdotool mousemove --sync $cx $cy click 1
sleep 0.8
xwininfo -id "$main" | grep -q 'IsViewable' && fail "a single click restored the window" ||
  ok "a single click does nothing"
xdotool mousemove --sync 300 300
sleep 0.5
xdotool mousemove --sync $cx $cy click --repeat 2 --delay 80 1
e2e_wait_viewable "$main" && ok "a double click restores the window" || fail "the double click did not restore"

xdotool mousemove --sync 300 300
xdotool mousemove --sync $((cx - 1)) $cy
tip=$(wait_typed_window TOOLTIP)
check_eq "the tooltip shows the title" Vistrel "$( [ -n "$tip" ] && net_wm_name "$tip")"

xdotool click 3
menu=$(wait_typed_window POPUP_MENU)
if [ -n "$menu" ]; then
  ok "a right click opens the menu"
  check_eq "the click hid the tooltip" "" "$(typed_windows TOOLTIP)"
  read -r px py < <(xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/')
  tray_check_menu_at "$menu" "$px" "$py"
  tray_menu_exit "$menu"
  tray_wait_exit "$E2E_APP_PID"
  check_eq "Exit ends the program with 0" 0 "$EXIT_STATUS"
  tray_wait_no_icon vistrel && ok "the icon is gone" || fail "the icon stayed in the tray"
else
  fail "a right click opens the menu"
fi
e2e_finish
