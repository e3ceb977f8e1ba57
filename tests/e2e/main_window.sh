#!/usr/bin/env bash
# The built program on a private X server with IceWM at one DPI: its main window's class,
# title, fixed size and place, the demo screen's pixels and clicks, and the close box and
# minimise button hiding the window while the program keeps running.
# Usage: main_window.sh VISTREL DPI
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
binary=$1
dpi=$2
E2E_SCALE=$((dpi * 1000 / 96))
e2e_begin "main-$dpi"
e2e_start_display "$dpi" 1920x1200
e2e_start_wm

# point LOGICAL_X LOGICAL_Y: the screen point of a logical client point, in PX PY.
point() {
  PX=$((WIN_X + $(scaled "$1")))
  PY=$((WIN_Y + $(scaled "$2")))
}

start_program() {
  e2e_start_app "$binary"
  W=$(e2e_find_window Brivane.ScreenshotTool)
  if [ -z "$W" ]; then
    fail "the main window appears"
    cat "$E2E_TMP/app.err"
    e2e_finish
  fi
  xdotool windowactivate --sync "$W" 2>/dev/null
  win_geometry "$W"
  # The first frame is on the screen once the page colour is.
  for _ in $(seq 100); do
    [ "$(pixel "$(shot wait)" $((WIN_X + 5)) $((WIN_Y + 5)))" == f6f7fa ] && break
    sleep 0.05
  done
}

start_program
ok "the main window appears ($(printf '0x%x' "$W"))"

check_eq "WM_CLASS" 'WM_CLASS(STRING) = "vistrel", "Brivane.ScreenshotTool"' "$(xprop -id "$W" WM_CLASS)"
check_eq "title" '_NET_WM_NAME(UTF8_STRING) = "Vistrel"' "$(xprop -id "$W" _NET_WM_NAME)"
check_eq "client width" "$(scaled 500)" "$WIN_W"
check_eq "client height" "$(scaled 650)" "$WIN_H"
hints=$(xprop -id "$W" WM_NORMAL_HINTS)
check_eq "minimum size" "$(scaled 500) by $(scaled 650)" "$(sed -n 's/.*minimum size: //p' <<<"$hints")"
check_eq "maximum size" "$(scaled 500) by $(scaled 650)" "$(sed -n 's/.*maximum size: //p' <<<"$hints")"
actions=$(xprop -id "$W" _NET_WM_ALLOWED_ACTIONS)
for action in MINIMIZE CLOSE; do
  grep -q "_NET_WM_ACTION_$action" <<<"$actions" && ok "the window manager offers $action" ||
    fail "the window manager offers $action: $actions"
done
for action in MAXIMIZE_HORZ RESIZE; do
  grep -q "_NET_WM_ACTION_$action" <<<"$actions" && fail "the window manager offers $action: $actions" ||
    ok "no $action"
done

# The frame's top-left is where the program asked, and what it asked for centres the
# window: the program adds its own frame's size, which differs from the window manager's
# by a few pixels a side and the caption's height.
frame_extents "$W"
asked=$(sed -n 's/.*program specified location: //p' <<<"$hints")
check_eq "frame top-left where the program asked" "$asked" "$((WIN_X - EXT_L)), $((WIN_Y - EXT_T))"
asked_x=${asked%,*} asked_y=${asked#*, }
check_near "centred across" $((SCREEN_W / 2)) $((asked_x + WIN_W / 2)) "$(scaled 10)"
check_near "centred up and down" $((SCREEN_H / 2)) $((asked_y + WIN_H / 2)) "$(scaled 40)"

# The demo screen as drawn: page, accent button, the selected first mode card.
img=$(shot start)
point 10 10
check_eq "page colour" f6f7fa "$(pixel "$img" $PX $PY)"
point 40 300
check_eq "capture button accent" 7c4dff "$(pixel "$img" $PX $PY)"
point 35 158
check_eq "mode card 0 selected" eee9ff "$(pixel "$img" $PX $PY)"
point 190 158
check_eq "mode card 1 not selected" ffffff "$(pixel "$img" $PX $PY)"
point 475 645
check_eq "page colour in the bottom-right corner" f6f7fa "$(pixel "$img" $PX $PY)"

# A click on the second mode card moves the highlight.
point 250 138
xdotool mousemove --sync $PX $PY click 1
for _ in $(seq 100); do
  point 190 158
  img=$(shot mode1)
  [ "$(pixel "$img" $PX $PY)" == eee9ff ] && break
  sleep 0.05
done
point 190 158
check_eq "mode card 1 selected after its click" eee9ff "$(pixel "$img" $PX $PY)"
point 35 158
check_eq "mode card 0 no longer selected" ffffff "$(pixel "$img" $PX $PY)"

# The Delay card steps through its three values and back; the status line changes once
# the capture button is pressed.
value_area() {
  point 40 233
  region_sum "$1" $PX $PY "$(scaled 168)" "$(scaled 27)"
}
status_area() {
  point 24 359
  region_sum "$1" $PX $PY "$(scaled 452)" "$(scaled 29)"
}
delay0=$(value_area "$img")
status0=$(status_area "$img")
wait_change() {  # wait_change FUNCTION OLD NAME: waits until the region differs, prints the shot
  local now
  for _ in $(seq 100); do
    now=$(shot "$3")
    [ "$($1 "$now")" != "$2" ] && break
    sleep 0.05
  done
  echo "$now"
}
point 130 237
xdotool mousemove --sync $PX $PY click 1
img=$(wait_change value_area "$delay0" delay1)
delay1=$(value_area "$img")
[ "$delay1" != "$delay0" ] && ok "the Delay card shows its next value" || fail "the Delay card shows its next value"
check_eq "the status line is untouched by the Delay card" "$status0" "$(status_area "$img")"
xdotool click 1
img=$(wait_change value_area "$delay1" delay2)
delay2=$(value_area "$img")
[ "$delay2" != "$delay0" ] && [ "$delay2" != "$delay1" ] && ok "a third value" || fail "a third value"
xdotool click 1
for _ in $(seq 100); do img=$(shot delay3); [ "$(value_area "$img")" == "$delay0" ] && break; sleep 0.05; done
check_eq "three clicks bring the first value back" "$delay0" "$(value_area "$img")"

point 250 322
xdotool mousemove --sync $PX $PY click 1
img=$(wait_change status_area "$status0" capture)
[ "$(status_area "$img")" != "$status0" ] && ok "the capture button changes the status line" ||
  fail "the capture button changes the status line"
point 10 10
check_eq "page colour after the clicks" f6f7fa "$(pixel "$img" $PX $PY)"

# Minimising hides the window (withdrawn, not an icon in the taskbar); the program runs on.
xdotool windowminimize "$W"
e2e_wait_withdrawn "$W" && ok "minimising hides the window" || fail "minimising hides the window"
kill -0 "$E2E_APP_PID" 2>/dev/null && ok "the program still runs" || fail "the program still runs"
check_eq "nothing on stderr" "" "$(cat "$E2E_TMP/app.err")"

# The close box (IceWM's Alt+F4, real keys on the active window) hides it too.
kill "$E2E_APP_PID"
wait "$E2E_APP_PID" 2>/dev/null
start_program
xdotool key --clearmodifiers alt+F4
e2e_wait_withdrawn "$W" && ok "the close box hides the window" || fail "the close box hides the window"
kill -0 "$E2E_APP_PID" 2>/dev/null && ok "the program still runs after closing" ||
  fail "the program still runs after closing"
check_eq "nothing on stderr" "" "$(cat "$E2E_TMP/app.err")"

e2e_finish
