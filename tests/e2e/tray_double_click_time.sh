#!/usr/bin/env bash
# The desktop's double-click time reaches the tray icon: with an XSETTINGS manager
# (xsettingsd) publishing Net/DoubleClickTime 1500, two clicks on the icon 800 ms apart,
# far slower than the 400 ms the program assumes without one, are a double click and restore
# the hidden window; two clicks 2400 ms apart are not.
# Usage: tray_double_click_time.sh VISTREL
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
. "$here/tray_lib.sh"
app=$1

tray_begin tray-double-click-time trayer openbox xsettingsd
e2e_start_display 96 1280x1024
tray_start_openbox
tray_start_trayer
printf 'Net/DoubleClickTime 1500\n' >"$E2E_TMP/xsettingsd.conf"
xsettingsd -c "$E2E_TMP/xsettingsd.conf" >"$E2E_TMP/xsettingsd.log" 2>&1 &
E2E_PIDS+=($!)
# The program reads the settings when it opens the display: the manager must own them first.
wait_line "$E2E_TMP/xsettingsd.log" 'Took ownership of selection _XSETTINGS_S0' ||
  { fail "xsettingsd owns the settings"; cat "$E2E_TMP/xsettingsd.log"; e2e_finish; }

e2e_start_app "$app"
main=$(e2e_find_window Brivane.ScreenshotTool)
[ -n "$main" ] || { fail "the main window appeared"; cat "$E2E_TMP/app.err"; e2e_finish; }
icon=$(tray_wait_icon vistrel)
[ -n "$icon" ] || { fail "the icon docked in the tray"; e2e_finish; }
win_geometry "$icon"
cx=$((WIN_X + WIN_W / 2)) cy=$((WIN_Y + WIN_H / 2))

# slow_double_click SECONDS: hides the window, then clicks the icon twice SECONDS apart.
# The pointer comes from elsewhere each time: a synchronous move to where it already is
# would wait for a motion that never comes.
slow_double_click() {
  xdotool windowminimize "$main"
  e2e_wait_unmapped "$main" || fail "minimising hides the window"
  xdotool mousemove --sync 300 300
  xdotool mousemove --sync $cx $cy click 1 sleep "$1" click 1
}

slow_double_click 0.8
e2e_wait_viewable "$main" && ok "two clicks 800 ms apart restore the window" ||
  fail "two clicks 800 ms apart did not restore the window (the desktop's time did not reach the icon)"

slow_double_click 2.4
# Nothing is to happen: give the program time to act wrongly before looking.
sleep 0.8
xwininfo -id "$main" | grep -q 'IsViewable' && fail "two clicks 2400 ms apart restored the window" ||
  ok "two clicks 2400 ms apart are not a double click"

xdotool mousemove --sync 300 300
xdotool mousemove --sync $cx $cy click 3
menu=$(wait_typed_window POPUP_MENU)
if [ -n "$menu" ]; then
  tray_menu_exit "$menu"
  tray_wait_exit "$E2E_APP_PID"
  check_eq "Exit ends the program with 0" 0 "$EXIT_STATUS"
else
  fail "a right click opens the menu"
fi
e2e_finish
