#!/usr/bin/env bash
# The X11 build of the program under XWayland on sway (headless) with waybar's tray, as a
# Wayland desktop runs an X11 program: the window is an XWayland one, the icon appears in
# the bar once, a right click opens the bar's own menu next to the icon with the program's
# items, leaving it without a choice has no effect, "Open" brings a hidden window back, and "Exit"
# ends the program with 0 and takes the icon away.
# Usage: xwayland_tray.sh VISTREL VIRTUAL_POINTER
set -uo pipefail
# XWayland takes the first free display number and listens on a socket of that name: a
# private network namespace (abstract sockets) and a private socket folder keep it from
# meeting any other X server on the machine.
if [ -z "${VISTREL_XWL_PRIVATE:-}" ]; then
  if [ "$(id -u)" -eq 0 ]; then private=(unshare --mount --net --pid --fork --kill-child --mount-proc)
  else private=(unshare --user --map-current-user --mount --net --pid --fork --kill-child --mount-proc); fi
  exec env VISTREL_XWL_PRIVATE=1 "${private[@]}" bash "$0" "$@"
fi
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/wayland_lib.sh"
binary=$1
pointer=$2
mkdir -p -m 1777 /tmp/.X11-unix 2>/dev/null
mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix || { echo "FAIL: no private X socket folder"; exit 1; }
wl_begin xwayland-tray
command -v Xwayland >/dev/null || { echo "SKIP: Xwayland is not installed (scripts/install-deps.sh installs it)"; exit $E2E_SKIP; }
WL_XWAYLAND=enable wl_start_sway 1 1400x900
wl_start_bus
as_user dbus-monitor --address "$DBUS_SESSION_BUS_ADDRESS" >"$E2E_TMP/bus.log" 2>&1 &
E2E_PIDS+=($!)
wl_start_waybar
binary=$(wl_reachable "$binary")
wl_start_pointer "$pointer"

# The compositor opens its X socket at once and starts XWayland for the first client.
for _ in $(seq 200); do
  x=$(cd /tmp/.X11-unix && ls -1 X* 2>/dev/null | head -1)
  [ -n "$x" ] && break
  sleep 0.05
done
[ -n "$x" ] || { fail "sway offers an X display"; cat "$E2E_TMP/sway.log"; e2e_finish; }
WL_EXTRA_ENV="DISPLAY=:${x#X} W32_DRIVER=x11" as_user_bg "$E2E_TMP/app.err" "$binary"
E2E_APP_PID=$WL_PID

xwindow() {
  swaymsg -t get_tree 2>/dev/null |
    jq -c '[recurse(.nodes[]?, .floating_nodes[]?) | select(.shell == "xwayland" and .name == "Vistrel")] | first // empty'
}
[ -n "$(wait_first xwindow)" ] && ok "the main window is an XWayland window" || fail "the main window is an XWayland window"
icon=$(wait_first wl_tray_icon)
[ -n "$icon" ] || { fail "the icon appears in waybar's tray"; app_messages; e2e_finish; }
ok "the icon appears in waybar's tray (at $icon)"
items=$(as_user busctl --address="$DBUS_SESSION_BUS_ADDRESS" get-property org.kde.StatusNotifierWatcher \
  /StatusNotifierWatcher org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems)
check_eq "one item is registered" "as 1" "$(cut -d' ' -f1,2 <<<"$items")"
read -r icon_x icon_y <<<"$icon"

# open_menu: a right click on the icon; MENU is the menu's logical box, empty if none.
open_menu() {
  wl_pointer rclick "$icon_x" "$icon_y"
  MENU=$(wait_first wl_menu_box "$icon_x" "$icon_y")
}
# near_icon: the menu touches a square of 64 logical pixels round the icon.
near_icon() {
  local mx my mw mh
  read -r mx my mw mh <<<"$MENU"
  [ $((mx - 64)) -le "$icon_x" ] && [ $((mx + mw + 64)) -ge "$icon_x" ] &&
    [ $((my - 64)) -le "$icon_y" ] && [ $((my + mh + 64)) -ge "$icon_y" ]
}
# choose N: clicks the Nth of the menu's three items.
choose() {
  local mx my mw mh
  read -r mx my mw mh <<<"$MENU"
  wl_pointer click $((mx + mw / 2)) $((my + mh * (2 * $1 - 1) / 6))
}

# The first right click already shows the program's items, drawn by the bar.
open_menu
if [ -n "$MENU" ]; then
  ok "a right click opens the icon's menu ($MENU)"
  near_icon && ok "the menu is next to the icon" || fail "the menu is next to the icon: $MENU, icon at $icon"
  grep -q 'string "Open"' "$E2E_TMP/bus.log" && grep -q 'string "Settings"' "$E2E_TMP/bus.log" &&
    grep -q 'string "Exit"' "$E2E_TMP/bus.log" && ok "the bar was given Open, Settings and Exit" ||
    fail "the bar was given Open, Settings and Exit"
  # The bar's menu takes no keys on sway (its surface never has the keyboard): a click on
  # the empty desktop is how it is left without a choice here.
  wl_pointer click 100 100
  wait_none wl_menu_box "$icon_x" "$icon_y" && ok "a click elsewhere closes the menu" ||
    fail "a click elsewhere closes the menu"
else
  fail "a right click opens the icon's menu"
fi
[ -n "$(xwindow)" ] && ok "the window is still shown" || fail "the window is still shown"
kill -0 "$E2E_APP_PID" 2>/dev/null && ok "the program still runs" || fail "the program still runs"

# The compositor's close request hides the window; the menu's "Open" brings it back.
swaymsg '[shell="xwayland" title="^Vistrel$"] kill' >/dev/null
wait_none xwindow && ok "closing the window hides it" || fail "closing the window hides it"
open_menu
if [ -n "$MENU" ]; then
  choose 1
  [ -n "$(wait_first xwindow)" ] && ok "\"Open\" brings the window back" || fail "\"Open\" brings the window back"
else
  fail "the menu opens again"
fi

open_menu
if [ -n "$MENU" ]; then
  choose 3
  e2e_wait_exit "$E2E_APP_PID"
  check_eq "\"Exit\" ends the program with 0" 0 "${EXIT_STATUS:-running}"
  # The pointer leaves the bar, whose shots would show it.
  wl_pointer move 100 100
  wait_none wl_tray_icon && ok "the icon goes" || { fail "the icon goes"; wl_shot icon-stays >/dev/null; }
else
  fail "the menu opens a third time"
fi
check_eq "nothing on stderr" "" "$(app_messages "$E2E_TMP/app.err")"
e2e_finish
