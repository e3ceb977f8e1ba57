#!/usr/bin/env bash
# The program's icon as a StatusNotifierItem, with the test watcher and host on a private
# session bus: its properties, Activate restoring the hidden window, ContextMenu opening the
# tray menu, and "Exit" withdrawing the item.
# Usage: tray_app_sni.sh VISTREL SNI_HOST
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
. "$here/tray_lib.sh"
app=$1
sni_host=$2

tray_begin tray-app-sni trayer openbox dbus-daemon busctl
e2e_start_display 96 1280x1024
tray_start_openbox
tray_start_trayer
tray_start_bus
mkfifo "$E2E_TMP/host.in"
exec 9<>"$E2E_TMP/host.in"
SNI_HOST_INPUT=$E2E_TMP/host.in tray_start_sni_host "$sni_host"
log=$E2E_TMP/sni_host.log
e2e_start_app "$app"
main=$(e2e_find_window Brivane.ScreenshotTool)
[ -n "$main" ] || { fail "the main window appeared"; e2e_finish; }
wait_line "$log" '^item ' || { fail "the item registered"; e2e_finish; }
service=$(sed -n 's/^registered //p' "$log" | tail -1)
grep -qE '^:[0-9]+\.[0-9]+/StatusNotifierItem$' <<<"$service" && ok "the item registers by its own connection's path ($service)" ||
  fail "the item registered as $service"
check_eq "the item's connection is the program's" "$E2E_APP_PID" "$(sni_service_pid "$service")"
check_eq "not docked in the tray as well" "" "$(tray_icons vistrel)"

prop() { sni_property "$service" "$1"; }
check_eq "Id" 's "vistrel"' "$(prop Id)"
check_eq "Title" 's "Vistrel"' "$(prop Title)"
check_eq "Category" 's "ApplicationStatus"' "$(prop Category)"
check_eq "Status" 's "Active"' "$(prop Status)"
check_eq "ItemIsMenu" 'b false' "$(prop ItemIsMenu)"
check_eq "Menu" 'o "/MenuBar"' "$(prop Menu)"
check_eq "ToolTip" '(sa(iiay)ss) "" 0 "Vistrel" ""' "$(prop ToolTip)"
pixmaps=$(grep -o 'pixmaps=[^ ]*' <<<"$(grep '^item ' "$log" | tail -1)")
grep -qE '^pixmaps=16x16:[0-9A-F]{8}(,[0-9]+x[0-9]+:[0-9A-F]{8})+$' <<<"$pixmaps" &&
  ok "IconPixmap has well-formed images at several sizes ($pixmaps)" || fail "IconPixmap: $pixmaps"

call() {
  busctl --address="$DBUS_SESSION_BUS_ADDRESS" call "${service%%/*}" /StatusNotifierItem \
    org.kde.StatusNotifierItem "$@" 2>&1
}
xdotool windowminimize "$main"
e2e_wait_unmapped "$main" || fail "the window stayed after minimising"
check_eq "Activate is answered" "" "$(call Activate ii 640 512)"
e2e_wait_viewable "$main" && ok "Activate restores the window" || fail "Activate did not restore the window"

# The menu as a host reads it, and calls that must come to nothing: an event for an id no
# item has or for the separator, and any call on a path that is not the program's.
menu_call() {
  busctl --address="$DBUS_SESSION_BUS_ADDRESS" call -- "${service%%[/@]*}" "$@" 2>&1
}
layout=$(menu_call /MenuBar com.canonical.dbusmenu GetLayout iias 0 -1 0)
grep -qE '^u\(ia\{sv\}av\) [0-9]+ 0 1 "children-display" s "submenu" 4 ' <<<"$layout" &&
  grep -q '"label" s "Open" .*"label" s "Settings" .*"type" s "separator" .*"label" s "Exit"' <<<"$layout" &&
  ok "GetLayout gives the menu's four items under the root" || fail "GetLayout: $layout"
check_eq "GetProperty reads an item's label" 'v s "Settings"' \
  "$(menu_call /MenuBar com.canonical.dbusmenu GetProperty is 2 label)"
xdotool windowminimize "$main"
e2e_wait_unmapped "$main" || fail "the window stayed after minimising"
check_eq "an event for no item is answered" "" "$(menu_call /MenuBar com.canonical.dbusmenu Event isvu 9 clicked s '' 0)"
check_eq "an event for the separator is answered" "" \
  "$(menu_call /MenuBar com.canonical.dbusmenu Event isvu 3 clicked s '' 0)"
grep -q 'UnknownObject\|Unknown object' <<<"$(menu_call /StatusNotifierItem/other com.canonical.dbusmenu GetLayout iias 0 -1 0)" &&
  ok "a path that is not the program's is refused" || fail "a call on another path was answered"
sleep 0.5
is_withdrawn "$main" && ok "and neither event did anything" || fail "an event for no item acted"
check_eq "Event for \"Open\" is answered" "" "$(menu_call /MenuBar com.canonical.dbusmenu Event isvu 1 clicked s '' 0)"
e2e_wait_viewable "$main" && ok "and restores the window, with no menu shown before" || fail "Event for Open did nothing"

# A host that keeps dropping the item: it is registered again each time, and after the
# third time it goes to the system tray. A new watcher gets it back.
for n in 1 2 3; do
  echo drop >&9
  wait_line "$log" '^registered ' $((n + 1)) || fail "the item is registered again after drop $n"
done
echo drop >&9
[ -n "$(tray_wait_icon vistrel)" ] && ok "a host that keeps dropping the item loses it to the system tray" ||
  fail "the icon did not go to the system tray"
check_eq "and it is not registered again" 4 "$(grep -c '^registered ' "$log")"
tray_stop "$SNI_HOST_PID"
exec 9>&-
tray_start_sni_host "$sni_host"
wait_line "$log" '^registered ' 5 && ok "a new watcher gets the item back" || fail "no registration with a new watcher"
tray_wait_no_icon vistrel && ok "and the system tray icon goes" || fail "the icon stayed in the system tray"
service=$(sed -n 's/^registered //p' "$log" | tail -1)

xdotool mousemove --sync 700 600
check_eq "ContextMenu is answered at once" "" "$(call ContextMenu ii 700 600)"
menu=$(wait_typed_window POPUP_MENU)
if [ -n "$menu" ]; then
  ok "ContextMenu opens the menu"
  tray_check_menu_at "$menu" 700 600
  tray_menu_exit "$menu"
  tray_wait_exit "$E2E_APP_PID"
  check_eq "Exit ends the program with 0" 0 "$EXIT_STATUS"
  wait_line "$log" "^unregistered $service\$" && ok "the item is withdrawn" || fail "the item outlived the program"
  check_eq "the watcher lists nothing" "as 0" \
    "$(busctl --address="$DBUS_SESSION_BUS_ADDRESS" get-property org.kde.StatusNotifierWatcher \
      /StatusNotifierWatcher org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems)"
else
  fail "ContextMenu opens the menu"
fi
check_eq "stderr says only that the host did not keep the icon" \
  "vistrel: the status notifier host does not keep the icon" "$(cat "$E2E_TMP/app.err")"
e2e_finish
