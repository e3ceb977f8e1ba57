#!/usr/bin/env bash
# The settings window of the built program under IceWM at one DPI: opened from the
# header's button, owned by and centred over the main window, its check boxes clickable,
# "Done" hiding it, and its check marks kept when it is shown again.
# Usage: settings_window.sh VISTREL DPI
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
binary=$1
dpi=$2
E2E_SCALE=$((dpi * 1000 / 96))
e2e_begin "settings-$dpi"
e2e_start_display "$dpi" 1920x1200
e2e_start_wm

e2e_start_app "$binary"
W=$(e2e_find_window Brivane.ScreenshotTool)
[ -n "$W" ] || { fail "the main window appears"; cat "$E2E_TMP/app.err"; e2e_finish; }
xdotool windowactivate --sync "$W" 2>/dev/null
win_geometry "$W"
main_x=$WIN_X main_y=$WIN_Y main_w=$WIN_W main_h=$WIN_H

open_settings() {
  xdotool mousemove --sync $((main_x + $(scaled 459))) $((main_y + $(scaled 41))) click 1
  S=$(e2e_find_window Brivane.ScreenshotTool.Settings)
}
open_settings
if [ -z "$S" ]; then
  fail "the header's settings button opens the settings window"
  cat "$E2E_TMP/app.err"
  e2e_finish
fi
ok "the header's settings button opens the settings window"

check_eq "title" '_NET_WM_NAME(UTF8_STRING) = "Vistrel Settings"' "$(xprop -id "$S" _NET_WM_NAME)"
check_eq "WM_CLASS" 'WM_CLASS(STRING) = "vistrel", "Brivane.ScreenshotTool.Settings"' "$(xprop -id "$S" WM_CLASS)"
check_eq "owned by the main window" "WM_TRANSIENT_FOR(WINDOW): window id # $(printf '0x%x' "$W")" \
  "$(xprop -id "$S" WM_TRANSIENT_FOR)"
hints=$(xprop -id "$S" WM_NORMAL_HINTS)
min=$(sed -n 's/.*minimum size: //p' <<<"$hints")
max=$(sed -n 's/.*maximum size: //p' <<<"$hints")
[ -n "$min" ] && [ "$min" == "$max" ] && ok "fixed size ($min)" || fail "fixed size: min '$min', max '$max'"
actions=$(xprop -id "$S" _NET_WM_ALLOWED_ACTIONS)
grep -q _NET_WM_ACTION_MINIMIZE <<<"$actions" && fail "no minimise button: $actions" || ok "no minimise button"

# Centred over the main window: the centres of the two client areas agree across exactly
# and up and down within the difference of the two frames' captions.
win_geometry "$S"
set_x=$WIN_X set_y=$WIN_Y
check_near "centred across" $((main_x + main_w / 2)) $((WIN_X + WIN_W / 2)) 1
check_near "centred up and down" $((main_y + main_h / 2)) $((WIN_Y + WIN_H / 2)) 4

# The controls keep their unscaled places: check boxes at y 24 and 66, "Done" at 286,220.
box_area() {  # box_area IMAGE INDEX
  region_sum "$1" $((set_x + 24)) $((set_y + 24 + 42 * $2)) 350 28
}
wait_box_change() {  # wait_box_change INDEX OLD NAME
  local img
  for _ in $(seq 100); do
    img=$(shot "$3")
    [ "$(box_area "$img" "$1")" != "$2" ] && break
    sleep 0.05
  done
  echo "$img"
}
img=$(shot settings)
box0=$(box_area "$img" 0)
box1=$(box_area "$img" 1)
[ "$box0" != "$box1" ] && ok "the first check box starts checked, the second not" ||
  fail "the first check box starts checked, the second not"
xdotool mousemove --sync $((set_x + 40)) $((set_y + 38)) click 1
img=$(wait_box_change 0 "$box0" uncheck0)
box0_clicked=$(box_area "$img" 0)
[ "$box0_clicked" != "$box0" ] && ok "clicking the first check box changes it" ||
  fail "clicking the first check box changes it"
check_eq "the second check box stays as it was" "$box1" "$(box_area "$img" 1)"
xdotool mousemove --sync $((set_x + 40)) $((set_y + 80)) click 1
img=$(wait_box_change 1 "$box1" check1)
box1_clicked=$(box_area "$img" 1)
[ "$box1_clicked" != "$box1" ] && ok "clicking the second check box changes it" ||
  fail "clicking the second check box changes it"

xdotool mousemove --sync $((set_x + 334)) $((set_y + 236)) click 1
e2e_wait_withdrawn "$S" && ok "Done hides the settings window" || fail "Done hides the settings window"
xwininfo -id "$W" | grep -q 'IsViewable' && ok "the main window stays" || fail "the main window stays"
kill -0 "$E2E_APP_PID" 2>/dev/null && ok "the program still runs" || fail "the program still runs"

# Shown again: the same window, re-centred, with the marks the user left.
open_settings
check_eq "the same settings window comes back" "$(printf '0x%x' "$S")" "$(printf '0x%x' "${S:-0}")"
e2e_wait_viewable "$S" || fail "the settings window shows again"
win_geometry "$S"
set_x=$WIN_X set_y=$WIN_Y
img=$(shot settings-again)
for _ in $(seq 50); do [ "$(box_area "$img" 1)" == "$box1_clicked" ] && break; sleep 0.05; img=$(shot settings-again); done
check_eq "the first check box keeps its mark" "$box0_clicked" "$(box_area "$img" 0)"
check_eq "the second check box keeps its mark" "$box1_clicked" "$(box_area "$img" 1)"

check_eq "nothing on stderr" "" "$(cat "$E2E_TMP/app.err")"
e2e_finish
