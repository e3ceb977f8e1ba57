#!/usr/bin/env bash
# A screen smaller than the window (640 by 480 at 96 DPI) and no window manager to move
# it: the program centres the window anyway, so its top lies above the screen, and it
# still runs, draws and ends through its tray menu.
# Usage: faults_small_screen.sh VISTREL
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/tray_lib.sh"
source "$(dirname "$0")/faults_lib.sh"
binary=$1
tray_begin faults-small-screen trayer
e2e_start_display 96 640x480
tray_start_trayer

e2e_start_app "$binary"
W=$(wait_first viewable_main_windows)
[ -n "$W" ] || { fail "the main window appears"; cat "$E2E_TMP/app.err"; e2e_finish; }
win_geometry "$W"
check_eq "client width" 500 "$WIN_W"
check_eq "client height" 650 "$WIN_H"
[ "$WIN_Y" -lt 0 ] && ok "the window starts above the screen's top (y $WIN_Y)" ||
  fail "the window starts above the screen's top: y $WIN_Y"
[ "$WIN_X" -gt 0 ] && [ $((WIN_X + WIN_W)) -lt 640 ] && ok "and is centred across (x $WIN_X)" ||
  fail "and is centred across: x $WIN_X"
# The Capture button (logical y 291 to 353) is on the screen when the window's top is at
# about -73; a click there still reaches the program.
faults_click_changes_pixels "$W" 250 322 && ok "a click on the capture button redraws" ||
  fail "a click on the capture button redraws"
I=$(tray_wait_icon vistrel)
[ -n "$I" ] || { fail "the icon docks"; e2e_finish; }
faults_exit_through_tray "$I"
e2e_finish
