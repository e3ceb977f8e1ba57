#!/usr/bin/env bash
# The menu the program draws opens where the tray or the host says the icon is, not where
# the X server last saw the pointer: a right click on the XEmbed icon in IceWM's tray
# delivered while the pointer is elsewhere, and ContextMenu(x, y) from the test host with
# the pointer elsewhere, at a free point and at the screen's corner.
# Usage: tray_menu_at_icon.sh VISTREL xembed
#        tray_menu_at_icon.sh VISTREL sni SNI_HOST
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
. "$here/tray_lib.sh"
app=$1
mode=$2

# pointer: where the X server has the pointer, as "X Y".
pointer() { xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/'; }
# escape_menu MENU: Escape closes the menu and the program runs on.
escape_menu() {
  xdotool key Escape
  wait_no_typed_window POPUP_MENU && ok "Escape closes the menu" || fail "Escape closes the menu"
  kill -0 "$E2E_APP_PID" 2>/dev/null || fail "the program still runs"
}

case "$mode" in
  xembed)
    tray_begin tray-menu-at-icon-xembed
    e2e_start_display 96 1280x1024
    e2e_start_wm
    e2e_start_app "$app"
    e2e_find_window Brivane.ScreenshotTool >/dev/null || fail "the main window appears"
    icon=$(tray_wait_icon vistrel)
    [ -n "$icon" ] || { fail "the icon docks in the tray"; e2e_finish; }
    win_geometry "$icon"
    cx=$((WIN_X + WIN_W / 2)) cy=$((WIN_Y + WIN_H / 2))
    xdotool mousemove --sync 200 200
    # Sent to the icon window itself: the event says the pointer is at 200,200.
    xdotool click --window "$icon" 3
    menu=$(wait_typed_window POPUP_MENU)
    if [ -n "$menu" ]; then
      ok "a right click on the icon opens the menu"
      check_eq "the pointer is still elsewhere" "200 200" "$(pointer)"
      tray_check_menu_at "$menu" "$cx" "$cy"
      shot xembed-menu >/dev/null
      escape_menu
    else
      fail "a right click on the icon opens the menu"
    fi
    ;;
  sni)
    sni_host=$3
    tray_begin tray-menu-at-icon-sni openbox dbus-daemon busctl
    e2e_start_display 96 1280x1024
    tray_start_openbox
    tray_start_bus
    tray_start_sni_host "$sni_host"
    e2e_start_app "$app"
    e2e_find_window Brivane.ScreenshotTool >/dev/null || fail "the main window appears"
    wait_line "$E2E_TMP/sni_host.log" '^item ' || { fail "the item registered"; e2e_finish; }
    service=$(sed -n 's/^registered //p' "$E2E_TMP/sni_host.log" | tail -1)
    away=100
    for at in "700 600" "1278 1022"; do
      read -r x y <<<"$at"
      # --sync waits for a move, so each round sends the pointer somewhere new.
      away=$((away + 20))
      xdotool mousemove --sync $away 100
      busctl --address="$DBUS_SESSION_BUS_ADDRESS" call "${service%%[/@]*}" /StatusNotifierItem \
        org.kde.StatusNotifierItem ContextMenu ii "$x" "$y" >/dev/null 2>&1 || fail "ContextMenu is answered"
      menu=$(wait_typed_window POPUP_MENU)
      if [ -n "$menu" ]; then
        ok "ContextMenu($x, $y) opens the menu"
        check_eq "the pointer is still elsewhere" "$away 100" "$(pointer)"
        tray_check_menu_at "$menu" "$x" "$y"
        escape_menu
      else
        fail "ContextMenu($x, $y) opens the menu"
      fi
    done
    ;;
  *)
    echo "usage: tray_menu_at_icon.sh VISTREL xembed | sni SNI_HOST"
    exit 2
    ;;
esac
check_eq "nothing on stderr" "" "$(app_messages)"
e2e_finish
