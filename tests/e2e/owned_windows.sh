#!/usr/bin/env bash
# The settings window follows the main window it belongs to, under openbox with trayer or
# under IceWM: minimising the main window hides both, a double click on the icon brings
# both back, and the header's button and the menu's "Settings" show and activate it, as
# the window manager records it (WM_STATE, _NET_WM_STATE, _NET_ACTIVE_WINDOW) and on the
# screen.
# Usage: owned_windows.sh VISTREL openbox|icewm
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
. "$here/tray_lib.sh"
binary=$1
wm=$2
case "$wm" in
  openbox) tray_begin "owned-windows-$wm" openbox trayer ;;
  icewm) tray_begin "owned-windows-$wm" ;;
  *) echo "usage: owned_windows.sh VISTREL openbox|icewm"; exit 2 ;;
esac
e2e_start_display 96 1280x1024
if [ "$wm" == openbox ]; then
  tray_start_openbox
  tray_start_trayer
  # The program is to find the tray at its start: trayer's selection window, off the
  # screen, is the last it makes.
  for _ in $(seq 200); do
    xwininfo -root -children 2>/dev/null | grep -q '"trayer": ().*+-100+-100' && break
    sleep 0.05
  done
else
  e2e_start_wm
fi

tray_start_app "$binary"

# wm_state WINDOW: Normal, Iconic, or nothing for a withdrawn window.
wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p'; }
# wait_state WINDOW STATE: waits up to five seconds for the window manager to record it.
wait_state() {
  for _ in $(seq 100); do
    [ "$(wm_state "$1")" == "$2" ] && return 0
    sleep 0.05
  done
  return 1
}
net_hidden() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -c _NET_WM_STATE_HIDDEN; }
active_window() { printf '%d' "$(xprop -root _NET_ACTIVE_WINDOW | grep -o '0x[0-9a-f]*' | head -1)"; }
wait_active() {
  for _ in $(seq 100); do
    [ "$(active_window)" == "$1" ] && return 0
    sleep 0.05
  done
  return 1
}
press_settings_button() {
  xdotool windowactivate --sync "$W" 2>/dev/null
  win_geometry "$W"
  xdotool mousemove --sync $((WIN_X + 459)) $((WIN_Y + 41)) click 1
}
# settings_look NAME: a fingerprint of the settings window's client area on the screen.
settings_look() {
  win_geometry "$S"
  region_sum "$(shot "$1")" "$WIN_X" "$WIN_Y" "$WIN_W" "$WIN_H"
}
# wait_look NAME FINGERPRINT: screenshots until the settings window looks like that.
wait_look() {
  local seen=""
  for _ in $(seq 40); do
    seen=$(settings_look "$1")
    [ "$seen" == "$2" ] && break
    sleep 0.05
  done
  echo "$seen"
}
# is_back WHAT: the settings window is shown, in the normal state, active and drawn.
is_back() {
  e2e_wait_viewable "$S" && wait_state "$S" Normal && ok "$1: the settings window is shown" ||
    fail "$1: the settings window is shown (WM_STATE '$(wm_state "$S")')"
  check_eq "$1: not hidden for the window manager" 0 "$(net_hidden "$S")"
  wait_active "$S" && ok "$1: the settings window is active" ||
    fail "$1: the settings window is active (active $(active_window), settings $S)"
  check_eq "$1: the settings window is drawn as before" "$look" "$(wait_look "$2" "$look")"
}

press_settings_button
S=$(e2e_find_window Brivane.ScreenshotTool.Settings)
[ -n "$S" ] || { fail "the header's button opens the settings window"; e2e_finish; }
wait_state "$S" Normal || fail "the settings window is in the normal state"
wait_active "$S"
sleep 0.3
look=$(settings_look opened)

# The reported sequence: minimise the main window, restore it from the icon, press the
# settings button.
xdotool windowminimize "$W"
e2e_wait_withdrawn "$W" && ok "minimising hides the main window" || fail "minimising hides the main window"
e2e_wait_withdrawn "$S" && ok "the settings window is hidden with it, not left iconic" ||
  fail "the settings window is hidden with it, not left iconic (WM_STATE '$(wm_state "$S")')"
xdotool mousemove --sync $icon_x $icon_y click --repeat 2 --delay 80 1
e2e_wait_viewable "$W" && ok "a double click on the icon restores the main window" ||
  fail "a double click on the icon restores the main window"
e2e_wait_viewable "$S" && wait_state "$S" Normal && ok "the settings window comes back with it" ||
  fail "the settings window comes back with it (WM_STATE '$(wm_state "$S")')"
press_settings_button
is_back "the header's button" after-button

# The same through the menu's "Settings" while both windows are hidden.
xdotool windowminimize "$W"
e2e_wait_withdrawn "$S" || fail "the settings window is hidden with the main window again"
xdotool mousemove --sync $icon_x $icon_y click 3
M=$(wait_typed_window POPUP_MENU)
if [ -n "$M" ]; then
  win_geometry "$M"
  xdotool mousemove --sync $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H * 480 / 1000)) click 1
  e2e_wait_viewable "$W" || fail "Settings restores the main window"
  is_back "the menu's Settings" after-menu
else
  fail "a right click on the icon opens the menu"
fi

check_eq "nothing on stderr" "" "$(app_messages)"
e2e_finish
