#!/usr/bin/env bash
# An X server at a DPI far from the usual ones (72 or 240): the window's client area is
# 500 by 650 logical pixels scaled by DPI / 96 and truncated, the demo screen is drawn,
# and the program still ends through its tray menu. With `xft` or `xsettings`, the server
# itself stays at 96 DPI and the desktop's setting says DPI instead, as Xft.dpi in the X
# resources (what xrdb and the desktops' settings daemons write) or as Xft/DPI from a
# settings manager (xsettingsd): the setting is what the window follows.
# Usage: faults_unusual_dpi.sh VISTREL DPI [xft|xsettings]
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/tray_lib.sh"
source "$(dirname "$0")/faults_lib.sh"
binary=$1
dpi=$2
source_of_dpi=${3:-server}
e2e_begin "faults-dpi-$dpi-$source_of_dpi"
if [ "$source_of_dpi" == xft ]; then
  e2e_start_display 96 2560x2048
  xrdb -merge <<<"Xft.dpi: $dpi" || { fail "xrdb sets Xft.dpi"; e2e_finish; }
elif [ "$source_of_dpi" == xsettings ]; then
  e2e_start_display 96 2560x2048
  printf 'Xft/DPI %d\n' $((dpi * 1024)) >"$E2E_TMP/xsettingsd.conf"
  xsettingsd -c "$E2E_TMP/xsettingsd.conf" >"$E2E_TMP/xsettingsd.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_line "$E2E_TMP/xsettingsd.log" 'Took ownership of selection _XSETTINGS_S0' ||
    { fail "xsettingsd owns the settings"; e2e_finish; }
else
  e2e_start_display "$dpi" 2560x2048
fi
e2e_start_wm

e2e_start_app "$binary"
W=$(e2e_find_window Brivane.ScreenshotTool)
[ -n "$W" ] || { fail "the main window appears"; cat "$E2E_TMP/app.err"; e2e_finish; }
win_geometry "$W"
check_eq "client width at $dpi DPI" $((500 * dpi / 96)) "$WIN_W"
check_eq "client height at $dpi DPI" $((650 * dpi / 96)) "$WIN_H"
# The page colour fills the corner once the first frame is presented.
colour=""
for _ in $(seq 100); do
  colour=$(pixel "$(shot first)" $((WIN_X + 3)) $((WIN_Y + WIN_H - 3)))
  [ "$colour" == f6f7fa ] && break
  sleep 0.05
done
check_eq "the page colour is drawn" f6f7fa "$colour"
xdotool windowactivate --sync "$W" 2>/dev/null
# The Delay card's middle, in device pixels.
faults_click_changes_pixels "$W" $((131 * dpi / 96)) $((237 * dpi / 96)) && ok "a click on the Delay card redraws" ||
  fail "a click on the Delay card redraws"
I=$(tray_wait_icon vistrel)
[ -n "$I" ] || { fail "the icon docks"; e2e_finish; }
faults_exit_through_tray "$I"
e2e_finish
