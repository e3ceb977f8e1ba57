#!/usr/bin/env bash
# The icon as a StatusNotifierItem on a private session bus with the test watcher and host:
# its properties as a panel reads them, the host's Activate and ContextMenu, changes, the
# choice between it and the XEmbed system tray (trayer) as hosts come and go, removal.
# Usage: tray_sni.sh TRAY_PROBE SNI_HOST
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
. "$here/tray_lib.sh"
probe=$1
sni_host=$2

tray_begin tray-sni trayer openbox dbus-daemon busctl
e2e_start_display 96 1280x1024
tray_start_openbox
tray_start_trayer
tray_start_bus
tray_start_sni_host "$sni_host"
log=$E2E_TMP/sni_host.log

mkfifo "$E2E_TMP/probe.in"
exec 8<>"$E2E_TMP/probe.in"
"$probe" <"$E2E_TMP/probe.in" >"$E2E_TMP/probe.out" 2>"$E2E_TMP/probe.err" &
PROBE_PID=$!
E2E_PIDS+=($PROBE_PID)
say() { echo "$*" >&8; }

wait_line "$log" '^item ' || { fail "the item registered with the watcher"; e2e_finish; }
service=$(sed -n 's/^registered //p' "$log" | tail -1)
grep -qE '^:[0-9]+\.[0-9]+/StatusNotifierItem$' <<<"$service" && ok "the item registers by its own connection's path ($service)" ||
  fail "the item registered as $service"
check_eq "the item's connection is the program's" "$PROBE_PID" "$(sni_service_pid "$service")"
check_eq "no XEmbed icon while a host shows the item" "" "$(tray_icons tray_probe)"

prop() { sni_property "$service" "$1"; }
check_eq "Category" 's "ApplicationStatus"' "$(prop Category)"
check_eq "Id" 's "tray_probe"' "$(prop Id)"
check_eq "Title" 's "Vistrel"' "$(prop Title)"
check_eq "Status" 's "Active"' "$(prop Status)"
check_eq "ItemIsMenu" 'b false' "$(prop ItemIsMenu)"
check_eq "ToolTip" '(sa(iiay)ss) "" 0 "Vistrel" ""' "$(prop ToolTip)"
# The host's own reading: every size well formed, the centre pixel the opaque red of the
# probe's disc in A, R, G, B order.
check_eq "IconPixmap as the host reads it" \
  "pixmaps=16x16:FFE0301E,22x22:FFE0301E,24x24:FFE0301E,32x32:FFE0301E" \
  "$(grep -o 'pixmaps=.*' <<<"$(grep '^item ' "$log" | tail -1)")"
check_eq "the watcher lists the item" "as 1 \"$service\"" \
  "$(busctl --address="$DBUS_SESSION_BUS_ADDRESS" get-property org.kde.StatusNotifierWatcher \
    /StatusNotifierWatcher org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems)"

call() {
  busctl --address="$DBUS_SESSION_BUS_ADDRESS" call "${service%%/*}" /StatusNotifierItem \
    org.kde.StatusNotifierItem "$@" 2>&1
}
call Activate ii 101 202 >/dev/null
wait_line "$E2E_TMP/probe.out" '^event left_double 101 202 ' && ok "Activate is a double click at its point" ||
  fail "Activate: $(grep ^event "$E2E_TMP/probe.out")"
call ContextMenu ii 303 404 >/dev/null
wait_line "$E2E_TMP/probe.out" '^event context_menu 303 404 ' && ok "ContextMenu asks for the menu at its point" ||
  fail "ContextMenu: $(grep ^event "$E2E_TMP/probe.out")"
check_eq "SecondaryActivate is answered" "" "$(call SecondaryActivate ii 1 2)"
check_eq "Scroll is answered" "" "$(call Scroll is 1 vertical)"
check_eq "and neither is an event" 2 "$(grep -c '^event ' "$E2E_TMP/probe.out")"

say "tooltip Two words"
wait_line "$log" '^changed .*tooltip=Two words' && ok "a new tooltip reaches the host" || fail "no NewToolTip"
check_eq "Title follows the tooltip" 's "Two words"' "$(prop Title)"
say "color 1E90FF"
wait_line "$log" '^changed .*pixmaps=16x16:FF1E90FF' && ok "a new icon reaches the host" || fail "no NewIcon"

# The watcher goes: the icon moves to the system tray. It comes back with a host: the icon
# leaves the tray and registers again.
tray_stop "$SNI_HOST_PID"
[ -n "$(tray_wait_icon tray_probe)" ] && ok "without a watcher the icon docks in the tray" ||
  fail "the icon did not fall back to the tray"
tray_start_sni_host "$sni_host"
wait_line "$log" '^registered ' 2 && ok "a new watcher gets the item again" || fail "no registration with the new watcher"
tray_wait_no_icon tray_probe && ok "and the tray icon goes" || fail "the icon stayed in the tray as well"
service=$(sed -n 's/^registered //p' "$log" | tail -1)
check_eq "Title survives the move" 's "Two words"' "$(prop Title)"

# A watcher without a host shows nothing: the tray serves. A host registering with it
# takes the icon; the host leaving gives it back to the tray.
tray_stop "$SNI_HOST_PID"
mkfifo "$E2E_TMP/host.in"
exec 9<>"$E2E_TMP/host.in"
SNI_HOST_INPUT=$E2E_TMP/host.in tray_start_sni_host "$sni_host" --no-host
[ -n "$(tray_wait_icon tray_probe)" ] && ok "a watcher with no host leaves the icon in the tray" ||
  fail "the icon is not in the tray under a watcher without a host"
check_eq "and the item is not registered with it" 2 "$(grep -c '^registered ' "$log")"
echo host >&9
wait_line "$log" '^registered ' 3 && ok "a host registering takes the icon" || fail "no registration once a host came"
tray_wait_no_icon tray_probe && ok "and it leaves the tray" || fail "the icon stayed in the tray with a host"
echo nohost >&9
[ -n "$(tray_wait_icon tray_probe)" ] && ok "the host leaving gives the icon back to the tray" ||
  fail "the icon did not come back to the tray"
tray_stop "$SNI_HOST_PID"
exec 9>&-
tray_start_sni_host "$sni_host"
wait_line "$log" '^registered ' 4 || fail "no registration once a host is back"
tray_wait_no_icon tray_probe || fail "the icon stayed in the tray with a host back"
service=$(sed -n 's/^registered //p' "$log" | tail -1)

say remove
wait_line "$E2E_TMP/probe.out" '^removed'
wait_line "$log" "^unregistered $service\$" && ok "removal withdraws the item" || fail "the item was not withdrawn"
check_eq "the watcher lists nothing" "as 0" \
  "$(busctl --address="$DBUS_SESSION_BUS_ADDRESS" get-property org.kde.StatusNotifierWatcher \
    /StatusNotifierWatcher org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems)"
say add
wait_line "$log" '^registered ' 5 && ok "an icon added again registers" || fail "the icon added again did not register"

check_eq "nothing on stderr so far" "" "$(cat "$E2E_TMP/probe.err")"

# The session bus itself goes away: the icon falls back to the tray, said once.
kill "$BUS_PID"
[ -n "$(tray_wait_icon tray_probe)" ] && ok "without a bus the icon docks in the tray" ||
  fail "the icon did not fall back to the tray when the bus went"
check_eq "the lost bus is said" "vistrel: the session bus went away; status notifier icons are no longer shown" \
  "$(cat "$E2E_TMP/probe.err")"

say quit
tray_wait_exit $PROBE_PID
check_eq "the probe ends cleanly" 0 "$EXIT_STATUS"
tray_wait_no_icon tray_probe && ok "the icon is gone after exit" || fail "the icon outlived the program"
e2e_finish
