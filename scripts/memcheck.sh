#!/usr/bin/env bash
# Runs the real program under valgrind's memcheck on a private X server with IceWM (its
# taskbar holds the notification area), takes it on a short tour with xdotool (the mode
# cards, Delay, Format, the capture and settings buttons, a check box and "Done", the
# close box, a double click on the icon) and ends it through the tray menu's "Exit".
# Fails on any memory error and on any definite leak; suppressions are for system
# libraries only (tests/valgrind/system-libraries.supp says why each is there).
#
#   bash scripts/memcheck.sh [BUILD_DIR]      default: build/default (the `default` preset)
#
# valgrind's report is kept in BUILD_DIR/memcheck/valgrind.log.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/default}

for tool in valgrind Xvfb xdotool icewm; do
  command -v "$tool" >/dev/null 2>&1 || { echo "memcheck: $tool is missing (bash scripts/install-deps.sh installs it)" >&2; exit 1; }
done

if [ "$build" == build/default ]; then
  cmake --preset default >/dev/null || exit 1
fi
cmake --build "$build" --target vistrel -j "$(nproc 2>/dev/null || echo 2)" >/dev/null || exit 1
binary=$build/app/vistrel
report_dir=$build/memcheck
mkdir -p "$report_dir"
log=$report_dir/valgrind.log

source tests/e2e/e2e_lib.sh
source tests/e2e/tray_lib.sh
e2e_begin memcheck
e2e_start_display 96 1920x1200
e2e_start_wm

# Under memcheck everything runs some thirty times slower: waits are long, and bounded.
wait_for() {  # wait_for SECONDS COMMAND...: polls until the command succeeds
  local deadline=$((SECONDS + $1))
  shift
  while [ $SECONDS -lt $deadline ]; do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.3
  done
  return 1
}
main_window_shown() { [ -n "$(managed_windows Brivane.ScreenshotTool | head -1)" ]; }
icon_docked() { [ -n "$(tray_icons vistrel | head -1)" ]; }
menu_shown() { [ -n "$(typed_windows POPUP_MENU | head -1)" ]; }
settings_shown() { [ -n "$(managed_windows Brivane.ScreenshotTool.Settings | head -1)" ]; }

valgrind --tool=memcheck --leak-check=full --errors-for-leak-kinds=definite --show-leak-kinds=definite \
  --error-exitcode=99 --num-callers=40 --track-origins=yes \
  --suppressions="$root/tests/valgrind/system-libraries.supp" --gen-suppressions=all \
  --log-file="$log" "$binary" >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
app=$!
E2E_PIDS+=($app)

wait_for 180 main_window_shown && ok "the main window appears under memcheck" || { fail "the main window appears"; e2e_finish; }
W=$(managed_windows Brivane.ScreenshotTool | head -1)
wait_for 120 icon_docked && ok "the icon docks" || { fail "the icon docks"; e2e_finish; }
I=$(tray_icons vistrel | head -1)
xdotool windowactivate --sync "$W" 2>/dev/null

# The tour: every clickable element once, with time for each frame to be drawn.
for point in "95 138" "250 138" "405 138" "131 237" "369 237" "250 322" "459 41"; do
  click_client "$W" $point
  sleep 2
done
wait_for 120 settings_shown && ok "the settings window opens" || fail "the settings window opens"
S=$(managed_windows Brivane.ScreenshotTool.Settings | head -1)
if [ -n "$S" ]; then
  click_client "$S" 40 80   # the second check box
  sleep 2
  click_client "$S" 330 236 # "Done"
  wait_for 60 e2e_wait_withdrawn "$S" && ok "Done hides the settings window" || fail "Done hides the settings window"
fi
xdotool windowactivate --sync "$W" 2>/dev/null
xdotool key --clearmodifiers alt+F4
wait_for 60 is_withdrawn "$W" && ok "the close box hides the window" || fail "the close box hides the window"
win_geometry "$I"
icon_x=$((WIN_X + WIN_W / 2)) icon_y=$((WIN_Y + WIN_H / 2))
xdotool mousemove --sync $icon_x $icon_y click --repeat 2 --delay 80 1
wait_for 60 e2e_wait_viewable "$W" && ok "a double click on the icon restores it" || fail "a double click on the icon restores it"
sleep 2

# "Exit" is the menu's last item.
xdotool mousemove --sync $icon_x $icon_y click 3
wait_for 60 menu_shown && ok "the tray menu opens" || fail "the tray menu opens"
M=$(typed_windows POPUP_MENU | head -1)
if [ -n "$M" ]; then
  win_geometry "$M"
  xdotool mousemove --sync $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H - WIN_H / 8)) click 1
fi

status=running
for _ in $(seq 600); do
  if ! kill -0 "$app" 2>/dev/null; then
    wait "$app"
    status=$?
    break
  fi
  sleep 0.2
done
case $status in
  0) ok "the program ended with 0 and memcheck found no error and no definite leak" ;;
  99) fail "memcheck found errors or definite leaks (see $log)" ;;
  running) fail "the program did not end after \"Exit\"" ;;
  *) fail "the program ended with $status" ;;
esac
grep -E 'ERROR SUMMARY|definitely lost|indirectly lost|possibly lost|still reachable' "$log" | sed 's/^==[0-9]*== /  /'
e2e_finish
