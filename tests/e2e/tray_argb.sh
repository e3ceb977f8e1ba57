#!/usr/bin/env bash
# The icon in a tray that asks for an ARGB visual: the icon window takes that visual and is
# drawn with real transparency (premultiplied, clear corners, no black box), at the size
# the tray gives; another tray replacing the first one while it still runs gets the icon.
# Usage: tray_argb.sh TRAY_PROBE TRAY_ARGB_HOST
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
. "$here/tray_lib.sh"
probe=$1
argb_host=$2

tray_begin tray-argb
e2e_start_display 96 1280x1024

# start_host N: a tray whose stdin is fd 8+N and whose lines go to host_N.out.
start_host() {
  mkfifo "$E2E_TMP/host_$1.in"
  eval "exec $((8 + $1))<>\"\$E2E_TMP/host_$1.in\""
  "$argb_host" <"$E2E_TMP/host_$1.in" >"$E2E_TMP/host_$1.out" 2>&1 &
  HOST_PID[$1]=$!
  E2E_PIDS+=(${HOST_PID[$1]})
  wait_line "$E2E_TMP/host_$1.out" '^ready ' || { fail "tray $1 started: $(cat "$E2E_TMP/host_$1.out")"; e2e_finish; }
}
# pixel_of N X Y: the newest icon's pixel in tray N, as AARRGGBB.
pixel_of() {
  local before
  before=$(grep -c '^pixel ' "$E2E_TMP/host_$1.out")
  echo "pixel $2 $3" >&$((8 + $1))
  wait_line "$E2E_TMP/host_$1.out" '^pixel ' $((before + 1))
  grep '^pixel ' "$E2E_TMP/host_$1.out" | tail -1 | cut -d' ' -f2
}

start_host 1
"$probe" </dev/null >"$E2E_TMP/probe.out" 2>"$E2E_TMP/probe.err" &
PROBE_PID=$!
E2E_PIDS+=($PROBE_PID)
wait_line "$E2E_TMP/host_1.out" '^docked ' || { fail "the icon docked"; e2e_finish; }
wanted=$(sed -n 's/^ready .* visual //p' "$E2E_TMP/host_1.out")
check_eq "the icon window has the tray's visual at depth 32" "depth 32 visual $wanted" \
  "$(sed -n 's/^docked [^ ]* //p' "$E2E_TMP/host_1.out")"
icon=$(sed -n 's/^docked \([^ ]*\).*/\1/p' "$E2E_TMP/host_1.out")
win_geometry "$icon"
check_eq "the tray's size" "24x24" "${WIN_W}x${WIN_H}"

# Drawing follows docking by a moment; the centre tells when it is there.
for _ in $(seq 40); do [ "$(pixel_of 1 12 12)" == FFE0301E ] && break; sleep 0.05; done
check_eq "the disc's centre is opaque red" FFE0301E "$(pixel_of 1 12 12)"
check_eq "the corner is clear, not black and not filled" 00000000 "$(pixel_of 1 0 0)"
edge=$(pixel_of 1 12 2)
a=$((16#${edge:0:2})) r=$((16#${edge:2:2})) g=$((16#${edge:4:2})) b=$((16#${edge:6:2}))
if [ "$a" -gt 0 ] && [ "$a" -lt 255 ] && [ "$r" -le "$a" ] && [ "$g" -le "$a" ] && [ "$b" -le "$a" ] &&
  [ "$r" -ge $((0xE0 * a / 255 - 2)) ]; then
  ok "the soft edge is premultiplied ($edge)"
else
  fail "the soft edge is not premultiplied red: $edge"
fi

# A second tray takes the selection while the first still runs: the icon moves over.
start_host 2
wait_line "$E2E_TMP/host_2.out" '^docked ' && ok "the new tray gets the icon" || fail "the new tray got no icon"
wait_line "$E2E_TMP/host_1.out" '^replaced' || fail "the first tray was not replaced"
wait_line "$E2E_TMP/host_1.out" "^undocked $icon\$" && ok "the old tray loses it" || fail "the old tray kept the icon"
for _ in $(seq 40); do [ "$(pixel_of 2 12 12)" == FFE0301E ] && break; sleep 0.05; done
check_eq "the moved icon is drawn" FFE0301E "$(pixel_of 2 12 12)"

# The new tray dies; the old one no longer owns the selection, so nothing shows the icon.
tray_stop "${HOST_PID[2]}"
wait_line "$E2E_TMP/probe.err" 'no notification area is running' && ok "the missing tray is said" ||
  fail "nothing said about the missing tray"
left=$(xdotool search --classname '^tray_probe$' 2>/dev/null | while read -r w; do
  xwininfo -id "$w" | grep -q 'Map State: IsViewable' && echo "$w"; done)
check_eq "no icon window is left on the desktop" "" "$left"
check_eq "the old tray got nothing back" 1 "$(grep -c '^docked ' "$E2E_TMP/host_1.out")"
e2e_finish
