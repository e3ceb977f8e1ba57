#!/usr/bin/env bash
# Another X client sends the program's main window and tray icon client messages that are
# unknown, malformed or out of range, and announces a tray that does not exist. The program
# ignores them: it keeps running, its window stays shown, its icon stays docked, and it
# still answers clicks and "Exit".
# Usage: faults_client_messages.sh VISTREL SENDER
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/tray_lib.sh"
source "$(dirname "$0")/faults_lib.sh"
binary=$1
sender=$2
e2e_begin faults-client-messages
e2e_start_display 96 1920x1200
e2e_start_wm

e2e_start_app "$binary"
W=$(e2e_find_window Brivane.ScreenshotTool)
[ -n "$W" ] || { fail "the main window appears"; cat "$E2E_TMP/app.err"; e2e_finish; }
I=$(tray_wait_icon vistrel)
[ -n "$I" ] || { fail "the icon docks"; e2e_finish; }

out=$("$sender" "$W" "$I" 2>&1) && ok "the other client sent its messages: $out" || fail "the sender ran: $out"
sleep 1
kill -0 "$E2E_APP_PID" 2>/dev/null && ok "the program keeps running" || { fail "the program keeps running"; e2e_finish; }
xwininfo -id "$W" 2>/dev/null | grep -q 'Map State: IsViewable' && ok "the main window stays shown" ||
  fail "the main window stays shown"
[ -n "$(tray_icons vistrel)" ] && ok "the icon stays docked" || fail "the icon stays docked"
xdotool windowactivate --sync "$W" 2>/dev/null
faults_click_changes_pixels "$W" 95 138 && ok "a click on a mode card still redraws" ||
  fail "a click on a mode card still redraws"
I=$(tray_wait_icon vistrel)
faults_exit_through_tray "$I"
e2e_finish
