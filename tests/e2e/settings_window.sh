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
  shot no-settings >/dev/null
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

# The controls keep their unscaled places: check boxes at y 24 and 66 with their mark at
# the left, "Done" at 286,220. A box's mark is compared with the other box's, so checking
# and unchecking must look exactly like the boxes' other state.
mark() {  # mark IMAGE INDEX: a fingerprint of the check mark's square
  region_sum "$1" $((set_x + 24)) $((set_y + 24 + 42 * $2)) 17 28
}
wait_mark() {  # wait_mark INDEX WANTED NAME: waits until the mark looks as wanted, prints the shot
  local img
  for _ in $(seq 100); do
    img=$(shot "$3")
    [ "$(mark "$img" "$1")" == "$2" ] && break
    sleep 0.05
  done
  echo "$img"
}
img=$(shot settings)
checked=$(mark "$img" 0)
unchecked=$(mark "$img" 1)
[ "$checked" != "$unchecked" ] && ok "the first check box starts checked, the second not" ||
  fail "the first check box starts checked, the second not"
check_eq "the third check box starts unchecked" "$unchecked" "$(mark "$img" 2)"
xdotool mousemove --sync $((set_x + 40)) $((set_y + 38)) click 1
img=$(wait_mark 0 "$unchecked" uncheck0)
check_eq "clicking the first check box clears it" "$unchecked" "$(mark "$img" 0)"
check_eq "the second check box stays clear" "$unchecked" "$(mark "$img" 1)"
xdotool mousemove --sync $((set_x + 40)) $((set_y + 80)) click 1
img=$(wait_mark 1 "$checked" check1)
check_eq "clicking the second check box checks it" "$checked" "$(mark "$img" 1)"
check_eq "the first stays clear" "$unchecked" "$(mark "$img" 0)"
# The clicked box has the focus: '-' clears it, '+' and '=' check it, as typed characters.
xdotool key minus
img=$(wait_mark 1 "$unchecked" minus1)
check_eq "'-' clears the focused check box" "$unchecked" "$(mark "$img" 1)"
xdotool key plus
img=$(wait_mark 1 "$checked" plus1)
check_eq "'+' checks it" "$checked" "$(mark "$img" 1)"
xdotool key minus
wait_mark 1 "$unchecked" minus2 >/dev/null
xdotool key equal
img=$(wait_mark 1 "$checked" equal1)
check_eq "'=' checks it again" "$checked" "$(mark "$img" 1)"
check_eq "the keys leave the first box alone" "$unchecked" "$(mark "$img" 0)"

xdotool mousemove --sync $((set_x + 334)) $((set_y + 236)) click 1
e2e_wait_withdrawn "$S" && ok "Done hides the settings window" || { fail "Done hides the settings window"; shot not-hidden >/dev/null; }
xwininfo -id "$W" | grep -q 'IsViewable' && ok "the main window stays" || fail "the main window stays"
kill -0 "$E2E_APP_PID" 2>/dev/null && ok "the program still runs" || fail "the program still runs"

# Shown again: the same window, re-centred, with the marks the user left.
first=$S
open_settings
check_eq "the same settings window comes back" "$(printf '0x%x' "$first")" "$(printf '0x%x' "${S:-0}")"
e2e_wait_viewable "$S" || fail "the settings window shows again"
win_geometry "$S"
set_x=$WIN_X set_y=$WIN_Y
img=$(wait_mark 1 "$checked" settings-again)
check_eq "the first check box is still clear" "$unchecked" "$(mark "$img" 0)"
check_eq "the second check box is still checked" "$checked" "$(mark "$img" 1)"

check_eq "nothing on stderr" "" "$(cat "$E2E_TMP/app.err")"
e2e_finish
