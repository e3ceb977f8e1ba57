#!/usr/bin/env bash
# The program's icon and menu on a desktop's own notification host: xfce4-panel's status
# tray, lxqt-panel's status notifier or GNOME Shell's AppIndicator extension. The icon
# appears once; a right click shows the program's menu, drawn by the host; "Open" (chosen
# with the keys) restores the window; Escape closes the menu with no effect; after the
# panel restarts all of it again, and "Exit" (chosen with the mouse) ends the program with 0
# and takes the icon away. The host's menu requests on each right click are printed.
# Usage: tray_desktop_host.sh VISTREL xfce|lxqt|gnome
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
. "$here/tray_lib.sh"
. "$here/desktop_hosts_lib.sh"
app=$1
host=$2

# shellcheck disable=SC2046
tray_begin "host-$host" dbus-daemon dbus-monitor busctl gdbus $(host_tools "$host")
e2e_start_display 96 1280x800
host_start "$host"

e2e_start_app "$app"
main=$(e2e_find_window Brivane.ScreenshotTool)
[ -n "$main" ] || { fail "the main window appeared"; e2e_finish; }

# right_click NAME: right-clicks the icon and waits for the host to ask for the menu.
right_click() {
  local from
  from=$(bus_log_lines)
  BEFORE=$(shot "$1-before")
  xdotool mousemove --sync "$ICON_X" "$ICON_Y" click 3
  wait_line "$E2E_TMP/bus.log" 'member=(AboutToShow|AboutToShowGroup|Event|EventGroup|ContextMenu)' \
    $(($(head -n "$from" "$E2E_TMP/bus.log" | grep -cE 'member=(AboutToShow|AboutToShowGroup|Event|EventGroup|ContextMenu)') + 1)) ||
    fail "$1: the host asked for nothing on a right click"
  # The menu is drawn a moment after the host asks.
  sleep 0.5
  REQUESTS_FROM=$from
}

# check_menu NAME: the host draws a menu below the panel, MENU_X MENU_Y MENU_W MENU_H
# where the screen changed, and the layout the host was given holds the program's items.
check_menu() {
  local after box
  after=$(shot "$1")
  box=$(/usr/bin/convert "$BEFORE" "$after" -compose difference -composite -crop "${SCREEN_W}x$((SCREEN_H - 40))+0+40" \
    +repage -colorspace gray -threshold 10% -format '%@' info: 2>/dev/null)
  if [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] && [ "${BASH_REMATCH[2]}" -ge 40 ]; then
    MENU_W=${BASH_REMATCH[1]} MENU_H=${BASH_REMATCH[2]} MENU_X=${BASH_REMATCH[3]} MENU_Y=$((BASH_REMATCH[4] + 40))
    ok "$1: a menu is drawn below the panel (${MENU_W}x$MENU_H at $MENU_X,$MENU_Y)"
    [ $((MENU_X - 150)) -le "$ICON_X" ] && [ "$ICON_X" -le $((MENU_X + MENU_W + 150)) ] &&
      ok "$1: the menu is next to the icon" || fail "$1: the menu is far from the icon at $ICON_X"
  else
    fail "$1: no menu drawn below the panel ($box)"
  fi
  local layout
  layout=$(busctl --address="$DBUS_SESSION_BUS_ADDRESS" call -- "$SERVICE" /MenuBar com.canonical.dbusmenu \
    GetLayout iias 0 -1 0 2>&1)
  grep -q '"label" s "Open" .*"label" s "Settings" .*"type" s "separator" .*"label" s "Exit"' <<<"$layout" &&
    ok "$1: the menu holds Open, Settings, a separator and Exit" || fail "$1: the menu's layout: $layout"
}

# check_icon NAME: the icon is registered once, drawn on the panel, and not docked in the
# system tray as well.
check_icon() {
  local ours
  SERVICE=""
  for _ in $(seq 100); do
    ours=0
    for item in $(host_items); do [ "$(sni_service_pid "$item")" == "$E2E_APP_PID" ] && ours=$((ours + 1)); done
    [ "$ours" -ge 1 ] && break
    sleep 0.1
  done
  check_eq "$1: the watcher holds the item once" 1 "$ours"
  for item in $(host_items); do [ "$(sni_service_pid "$item")" == "$E2E_APP_PID" ] && SERVICE=${item%%[/@]*}; done
  read -r ICON_X ICON_Y <<<"$(host_wait_icon_point "$1-icon")"
  [ -n "${ICON_X:-}" ] && ok "$1: the icon is drawn at $ICON_X,$ICON_Y" || { fail "$1: the icon is drawn"; e2e_finish; }
  check_eq "$1: not docked in the system tray as well" "" "$(tray_icons vistrel)"
  # A dropped item comes back: the icon must stay.
  sleep 1.5
  [ -n "$(host_icon_point "$1-icon-later")" ] && ok "$1: the icon stays" || fail "$1: the icon went away"
}

check_icon start
xdotool windowminimize "$main"
e2e_wait_unmapped "$main" || fail "the window stayed after minimising"

right_click first
echo "info - $host on the first right click: $(host_menu_requests "$REQUESTS_FROM")"
check_menu first
from=$(bus_log_lines)
xdotool key Down Return
e2e_wait_viewable "$main" && ok "Open, chosen with the keys, restores the window" || fail "Open did not restore the window"
echo "info - $host on choosing Open: $(host_menu_requests "$from")"

xdotool windowminimize "$main"
e2e_wait_unmapped "$main" || fail "the window stayed after minimising again"
right_click escape
from=$(bus_log_lines)
xdotool key Escape
sleep 0.5
is_withdrawn "$main" && ok "Escape closes the menu with no effect" || fail "Escape restored the window"
kill -0 "$E2E_APP_PID" 2>/dev/null && ok "the program runs on after Escape" || fail "the program ended on Escape"
echo "info - $host on Escape: $(host_menu_requests "$from")"

host_restart "$host" || fail "the panel came back"
check_icon restarted
right_click restarted
echo "info - $host on a right click after the restart: $(host_menu_requests "$REQUESTS_FROM")"
check_menu restarted
# "Exit" is the last item: an eighth of the menu's height above its bottom edge.
xdotool mousemove --sync $((MENU_X + MENU_W / 2)) $((MENU_Y + MENU_H - MENU_H / 8)) click 1
tray_wait_exit "$E2E_APP_PID"
check_eq "Exit ends the program with 0" 0 "$EXIT_STATUS"
our_items() { host_items | grep -E "^${SERVICE//./\\.}[/@]"; }
for _ in $(seq 100); do [ -z "$(our_items)" ] && break; sleep 0.1; done
check_eq "the item is withdrawn" "" "$(our_items)"
[ -z "$(host_icon_point gone)" ] && ok "the icon is gone from the panel" || fail "the icon stayed on the panel"
# While the panel restarts there is no notification area, which the program says once.
check_eq "nothing else on stderr" "" "$(app_messages | grep -v '^vistrel: no notification area is running')"
e2e_finish
