#!/usr/bin/env bash
# The XEmbed icon against a real system tray (trayer): docking and drawing, what clicks,
# double clicks and right clicks report and where, the tooltip, changes of the icon and
# its tooltip, the tray dying and coming back, and removal.
# Usage: tray_events.sh TRAY_PROBE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
. "$here/tray_lib.sh"
probe=$1

tray_begin tray-events trayer openbox
e2e_start_display 96 1280x1024
tray_start_openbox
tray_start_trayer

mkfifo "$E2E_TMP/probe.in"
exec 8<>"$E2E_TMP/probe.in"
"$probe" <"$E2E_TMP/probe.in" >"$E2E_TMP/probe.out" 2>"$E2E_TMP/probe.err" &
PROBE_PID=$!
E2E_PIDS+=($PROBE_PID)
say() { echo "$*" >&8; }
events() { grep -c "^event $1 " "$E2E_TMP/probe.out"; }

icon=$(tray_wait_icon tray_probe)
[ -n "$icon" ] || { fail "the icon docked in the tray"; e2e_finish; }
ok "the icon docked in the tray"
win_geometry "$icon"
IX=$WIN_X IY=$WIN_Y IW=$WIN_W IH=$WIN_H
side=$((IW < IH ? IW : IH))
cx=$((IX + IW / 2)) cy=$((IY + IH / 2))

# The probe's icon is a red disc on transparency: the disc must show, and the corners of
# the window must be the opaque fill, not black.
check_eq "the icon's centre shows the image" e0301e "$(wait_pixel docked $cx $cy e0301e)"
check_eq "the icon's corner is the opaque fill" d6d6d6 "$(pixel "$E2E_TMP/docked.png" $IX $IY)"
[ "$side" -ge 16 ] && ok "icon window ${IW}x${IH}" || fail "icon window too small: ${IW}x${IH}"

# A single click: a press and a release at the pointer, nothing else.
xdotool mousemove --sync $cx $cy click 1
wait_line "$E2E_TMP/probe.out" '^event left_up ' || fail "the click was reported"
check_eq "a single click is one press" 1 "$(events left_down)"
check_eq "a single click is not a double click" 0 "$(events left_double)"
say pointer
wait_line "$E2E_TMP/probe.out" '^pointer '
check_eq "the click's anchor is the pointer the driver reads" \
  "$(sed -n 's/^pointer //p' "$E2E_TMP/probe.out" | tail -1)" \
  "$(sed -n 's/^event left_down \([0-9-]* [0-9-]*\).*/\1/p' "$E2E_TMP/probe.out" | head -1)"
check_eq "the pointer the driver reads is the real one" "$cx $cy" \
  "$(sed -n 's/^pointer //p' "$E2E_TMP/probe.out" | tail -1)"

# A double click, well after the first click: the second press is the double click.
sleep 0.6
xdotool click --repeat 2 --delay 60 1
wait_line "$E2E_TMP/probe.out" '^event left_double ' || true
check_eq "a double click is reported once" 1 "$(events left_double)"
check_eq "its first press is an ordinary press" 2 "$(events left_down)"
check_eq "both releases are reported" 3 "$(events left_up)"

xdotool click 3
wait_line "$E2E_TMP/probe.out" '^event right_up ' || true
check_eq "a right click reports its release at the pointer" "$cx $cy" \
  "$(sed -n 's/^event right_up \([0-9-]* [0-9-]*\).*/\1/p' "$E2E_TMP/probe.out")"
check_eq "a right click reports its press" 1 "$(events right_down)"

# The menu key, when the icon has the keyboard focus, asks for the menu at the pointer.
xdotool windowfocus --sync "$icon" 2>/dev/null
xdotool key Menu
wait_line "$E2E_TMP/probe.out" '^event context_menu ' || true
check_eq "the menu key asks for the menu at the pointer" "$cx $cy" \
  "$(sed -n 's/^event context_menu \([0-9-]* [0-9-]*\).*/\1/p' "$E2E_TMP/probe.out")"
check_eq "the icon states its preferred size" "program specified size: 16 by 16" \
  "$(xprop -id "$icon" WM_NORMAL_HINTS | sed -n 's/^[[:space:]]*\(program specified size:.*\)/\1/p')"
check_eq "the icon's class" 'WM_CLASS(STRING) = "tray_probe", "Tray_probe"' "$(xprop -id "$icon" WM_CLASS)"

# The tooltip: shown after the pointer rests on the icon, above it, gone when it leaves.
xdotool mousemove --sync 300 300
xdotool mousemove --sync $((cx - 1)) $cy
tip=$(wait_typed_window TOOLTIP)
check_eq "the rest is reported as hover at the pointer" "$((cx - 1)) $cy" \
  "$(sed -n 's/^event hover \([0-9-]* [0-9-]*\).*/\1/p' "$E2E_TMP/probe.out" | head -1)"
if [ -n "$tip" ]; then
  check_eq "the tooltip says the title" Vistrel "$(net_wm_name "$tip")"
  win_geometry "$tip"
  [ $((WIN_Y + WIN_H)) -le "$IY" ] && ok "the tooltip is above the icon" || fail "tooltip at $WIN_Y+$WIN_H, icon at $IY"
  [ "$WIN_X" -lt $((IX + IW)) ] && [ $((WIN_X + WIN_W)) -gt "$IX" ] && ok "the tooltip is over the icon" ||
    fail "tooltip x $WIN_X+$WIN_W, icon x $IX+$IW"
  xwininfo -id "$tip" | grep -q 'Override Redirect State: yes' && ok "the tooltip is not managed" ||
    fail "the tooltip is managed by the window manager"
  check_eq "the tooltip is drawn light" f7f7f7 "$(wait_pixel tooltip $((WIN_X + 2)) $((WIN_Y + 2)) f7f7f7)"
  [ "$(wait_colours tooltip "$WIN_X" "$WIN_Y" "$WIN_W" "$WIN_H" 4)" -gt 3 ] && ok "the tooltip shows text" ||
    fail "the tooltip is blank"
else
  fail "the tooltip appeared"
fi
xdotool mousemove --sync 300 300
wait_no_typed_window TOOLTIP && ok "the tooltip goes when the pointer leaves" || fail "the tooltip stayed"

xdotool mousemove --sync $cx $cy
[ -n "$(wait_typed_window TOOLTIP)" ] && ok "the tooltip comes back" || fail "the tooltip came back"
xdotool click 1
wait_no_typed_window TOOLTIP && ok "a click hides the tooltip" || fail "the tooltip stayed after a click"
xdotool mousemove --sync 300 300

# Changes: a new tooltip text and a new colour reach the icon.
say "tooltip Hello there"
wait_line "$E2E_TMP/probe.out" '^updated' 1
check_eq "the icon window carries the new tooltip" "Hello there" "$(net_wm_name "$icon")"
xdotool mousemove --sync $cx $cy
tip=$(wait_typed_window TOOLTIP)
check_eq "the tooltip shows the new text" "Hello there" "$( [ -n "$tip" ] && net_wm_name "$tip")"
xdotool mousemove --sync 300 300
wait_no_typed_window TOOLTIP || true
say "color 1E90FF"
wait_line "$E2E_TMP/probe.out" '^updated' 2
check_eq "the icon is redrawn in the new colour" 1e90ff "$(wait_pixel recoloured $cx $cy 1e90ff)"

# The tray dies: the icon window goes with it (not left on the desktop); the tray comes
# back: the icon docks again in a new window.
tray_stop "$TRAYER_PID"
tray_wait_no_icon tray_probe && ok "the icon is gone with the tray" || fail "the icon outlived the tray"
left=$(xdotool search --classname '^tray_probe$' 2>/dev/null | while read -r w; do
  xwininfo -id "$w" | grep -q 'Map State: IsViewable' && echo "$w"; done)
check_eq "no icon window is left on the desktop" "" "$left"
wait_line "$E2E_TMP/probe.err" 'no notification area is running' &&
  ok "the missing tray is said on stderr" || fail "nothing said about the missing tray"
tray_start_trayer
again=$(tray_wait_icon tray_probe)
if [ -n "$again" ]; then
  ok "the icon docked again in the new tray"
  [ "$again" != "$icon" ] && ok "in a new window" || fail "the old window was reused"
  win_geometry "$again"
  check_eq "the re-docked icon is drawn" 1e90ff "$(wait_pixel redocked $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H / 2)) 1e90ff)"
else
  fail "the icon docked again in the new tray"
fi
tray_stop "$TRAYER_PID"
tray_start_trayer
[ -n "$(tray_wait_icon tray_probe)" ] && ok "and again after a second restart" || fail "second re-dock"
check_eq "the missing tray is said once" 1 "$(grep -c 'no notification area is running' "$E2E_TMP/probe.err")"

# Removal is done when remove returns: no waiting for the window to go. The tray then gives
# up the icon's slot too, so nothing is left where the icon was.
check_eq "the tray holds one slot" 1 "$(trayer_slots | wc -l)"
say remove
wait_line "$E2E_TMP/probe.out" '^removed'
check_eq "the icon is gone when remove returns" "" "$(tray_icons tray_probe)"
wait_none trayer_slots && ok "the tray holds no slot for it" || fail "the tray keeps a slot: $(trayer_slots)"
say add
[ -n "$(tray_wait_icon tray_probe)" ] && ok "an icon added again docks" || fail "the icon added again docked"

say quit
tray_wait_exit $PROBE_PID
check_eq "the probe ends cleanly" 0 "$EXIT_STATUS"
tray_wait_no_icon tray_probe && ok "the icon is gone after exit" || fail "the icon stayed after exit"
check_eq "nothing unexpected on stderr" 1 "$(wc -l <"$E2E_TMP/probe.err")"
e2e_finish
