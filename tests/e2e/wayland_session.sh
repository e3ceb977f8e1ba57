#!/usr/bin/env bash
# The built program as a native Wayland client of sway (headless, no XWayland) at one
# output scale: its toplevel's title, app_id and size, its pixels against the headless
# screen's at 96 x scale DPI, clicks through a virtual pointer, the settings window as a
# child of the main one, the close request hiding the window, and the program ending.
# Usage: wayland_session.sh VISTREL RENDER_SCREEN VIRTUAL_POINTER SCALE (1, 1.5, 2, ...)
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/wayland_lib.sh"
binary=$1
render=$2
pointer=$3
scale=$4
# px LOGICAL: device pixels of a logical length, the program's own pixels at this scale;
# lg DEVICE: the logical length of device pixels.
px() { awk -v n="$1" -v s="$scale" 'BEGIN { printf "%d", n * s }'; }
lg() { awk -v n="$1" -v s="$scale" 'BEGIN { printf "%d", n / s }'; }
# up LOGICAL: the same as px, rounded up.
up() { awk -v n="$1" -v s="$scale" 'BEGIN { v = n * s; c = int(v); if (c < v) c++; printf "%d", c }'; }
dpi=$(px 96)
wl_begin "wayland-$scale"
# The output is tall enough for the window and its title at any scale.
wl_start_sway "$scale" "$(px 1400)x$(px 900)"
WL_SHOT_SCALE=$scale
wl_start_bus
wl_start_waybar
binary=$(wl_reachable "$binary")
wl_start_pointer "$pointer"


# The headless screen's frames at the same DPI, before and after a click on the Window card.
"$render" --dpi "$dpi" --out "$E2E_TMP/headless.png" >/dev/null 2>"$E2E_TMP/render.err" &&
  "$render" --dpi "$dpi" --click 250,138 --out "$E2E_TMP/headless-window.png" >/dev/null 2>>"$E2E_TMP/render.err" ||
  { fail "the headless screen renders"; cat "$E2E_TMP/render.err"; e2e_finish; }

# The protocol log shows what the program asked of the compositor (the parent of each
# toplevel); the program's own messages are the lines that are not the log's.
WL_EXTRA_ENV=WAYLAND_DEBUG=client as_user_bg "$E2E_TMP/app.log" "$binary"
E2E_APP_PID=$WL_PID
messages() { app_messages "$E2E_TMP/app.log" | grep -v '^\[ *[0-9.]*\] '; }

if ! wl_wait_window Brivane.ScreenshotTool; then
  fail "the main window appears"
  messages
  e2e_finish
fi
ok "the main window appears"
check_eq "a native Wayland window" xdg_shell "$(jq -r .shell <<<"$WIN")"
check_eq "title" Vistrel "$(jq -r .name <<<"$WIN")"
check_eq "logical size" "500x650" "${WIN_W}x$WIN_H"
check_eq "floating, as a fixed-size window is" floating_con "$(jq -r .type <<<"$WIN")"
check_eq "the compositor draws the frame" normal "$(jq -r .border <<<"$WIN")"

# client_shot NAME: the main window's client area in device pixels, cut from a shot of the
# whole output at DEV_X, DEV_Y. At a fractional scale a window's logical place can fall
# between device pixels, and the compositor puts it on one of them: the first frame tells
# which.
client_shot() {
  /usr/bin/convert "$(wl_shot "$1-output")" -crop "$(px 500)x$(px 650)+$DEV_X+$DEV_Y" +repage "$E2E_TMP/$1.png"
  echo "$E2E_TMP/$1.png"
}
DEV_X=$(px "$WIN_X") DEV_Y=$(px "$WIN_Y")
# The first frame is there once the page colour is; then it must equal the headless one.
for _ in $(seq 100); do
  img=$(client_shot main)
  [ "$(pixel "$img" "$(px 5)" "$(px 5)")" == f6f7fa ] && break
  sleep 0.05
done
best=""
for x in $(printf '%s\n' "$(px "$WIN_X")" "$(up "$WIN_X")" | sort -u); do
  for y in $(printf '%s\n' "$(px "$WIN_Y")" "$(up "$WIN_Y")" | sort -u); do
    DEV_X=$x DEV_Y=$y
    differing=$(wl_differing "$(client_shot main)" "$E2E_TMP/headless.png")
    [ -z "$best" ] || [ "$differing" -lt "${best%% *}" ] && best="$differing $x $y"
  done
done
read -r differing DEV_X DEV_Y <<<"$best"
img=$(client_shot main)
check_eq "the window's size in device pixels" "$(px 500)x$(px 650)" "$(identify -format %wx%h "$img")"
check_near "pixels equal to the headless screen's at $dpi DPI" 0 "$differing" 50

# A click on the Window card moves the highlight, and the frame is again the headless one.
# The pointer then leaves the window, since the compositor draws it into the screenshot.
wl_pointer click $((WIN_X + 250)) $((WIN_Y + 138))
wl_pointer move 0 0
for _ in $(seq 100); do
  img=$(client_shot clicked)
  [ "$(pixel "$img" "$(px 190)" "$(px 158)")" == eee9ff ] && break
  sleep 0.05
done
check_eq "the Window card is selected after its click" eee9ff "$(pixel "$img" "$(px 190)" "$(px 158)")"
check_near "pixels equal to the headless screen's after the same click" 0 \
  "$(wl_differing "$img" "$E2E_TMP/headless-window.png")" 50

# The header's settings button opens the settings window, a child of the main window.
wl_pointer click $((WIN_X + 459)) $((WIN_Y + 41))
main=$WIN
if wl_wait_window Brivane.ScreenshotTool.Settings; then
  ok "the header's settings button opens the settings window"
  check_eq "its title" "Vistrel Settings" "$(jq -r .name <<<"$WIN")"
  # The log names each toplevel by its object id: the settings window's parent must be the
  # toplevel given the main window's app_id.
  main_toplevel=$(grep -o 'xdg_toplevel@[0-9]*\.set_app_id("Brivane.ScreenshotTool")' "$E2E_TMP/app.log" |
    tail -1 | cut -d. -f1)
  settings_toplevel=$(grep -o 'xdg_toplevel@[0-9]*\.set_app_id("Brivane.ScreenshotTool.Settings")' "$E2E_TMP/app.log" |
    tail -1 | cut -d. -f1)
  check_eq "its parent is the main window" "$settings_toplevel.set_parent($main_toplevel)" \
    "$(grep -o "$settings_toplevel\.set_parent(xdg_toplevel@[0-9]*)" "$E2E_TMP/app.log" | tail -1)"
  # Its controls keep their unscaled places: "Done" at 334,236 of its device pixels.
  wl_pointer click $((WIN_X + $(lg 334))) $((WIN_Y + $(lg 236)))
  wl_wait_no_window Brivane.ScreenshotTool.Settings && ok "Done hides the settings window" ||
    fail "Done hides the settings window"
else
  fail "the header's settings button opens the settings window"
fi
[ -n "$(wl_window Brivane.ScreenshotTool)" ] && ok "the main window stays" || fail "the main window stays"

icon=$(wait_first wl_tray_icon)
[ -n "$icon" ] && ok "the icon appears in waybar's tray (at $icon)" || fail "the icon appears in waybar's tray"

# The compositor's close request (what its close button or keys send) hides the window;
# the program runs on in the notification area, and a click on its icon shows it again.
swaymsg '[app_id="^Brivane\.ScreenshotTool$"] kill' >/dev/null
wl_wait_no_window Brivane.ScreenshotTool && ok "closing the main window hides it" ||
  fail "closing the main window hides it"
kill -0 "$E2E_APP_PID" 2>/dev/null && ok "the program still runs" || fail "the program still runs"
if [ -n "$icon" ]; then
  # A host on Wayland may hand over an activation token first (KDE's and GNOME's do; waybar
  # does not): the window shown next is activated with it.
  item=$(as_user busctl --address="$DBUS_SESSION_BUS_ADDRESS" get-property org.kde.StatusNotifierWatcher \
    /StatusNotifierWatcher org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems | grep -o '"[^"]*"' | head -1 | tr -d '"')
  service=${item%%/*}
  path=/${item#*/}
  [ "$path" == "/$item" ] && path=/StatusNotifierItem
  as_user busctl --address="$DBUS_SESSION_BUS_ADDRESS" call "$service" "$path" org.kde.StatusNotifierItem \
    ProvideXdgActivationToken s vistrel-test-token
  wl_pointer click $icon
  wl_wait_window Brivane.ScreenshotTool && ok "a click on the icon shows the window again" ||
    fail "a click on the icon shows the window again"
  grep -q 'xdg_activation_v1@[0-9]*\.activate("vistrel-test-token", wl_surface@[0-9]*)' "$E2E_TMP/app.log" &&
    ok "the host's activation token goes to the compositor with the window" ||
    fail "the host's activation token goes to the compositor with the window"
fi

# Keys come with the compositor's keymap: Alt+F4 on the focused window closes it. A fresh
# virtual keyboard may lose its first key, hence the pause before it.
for _ in $(seq 100); do [ "$(jq -r .focused <<<"$(wl_window Brivane.ScreenshotTool)")" == true ] && break; sleep 0.05; done
wtype -s 300 -P Alt_L -k F4 -p Alt_L
wl_wait_no_window Brivane.ScreenshotTool && ok "Alt+F4 hides the window" || fail "Alt+F4 hides the window"

# The icon's menu is waybar's own, built from what the program exports over dbusmenu:
# "Open", "Settings" and, last, "Exit", which ends the program with 0.
if [ -n "$icon" ]; then
  wl_pointer rclick $icon
  read -r icon_x icon_y <<<"$icon"
  menu=$(wait_first wl_menu_box "$icon_x" "$icon_y")
  if [ -n "$menu" ]; then
    ok "a right click opens the icon's menu ($menu)"
    read -r mx my mw mh <<<"$menu"
    # Three items, each a third of the menu: the last one, near its text.
    wl_pointer click $((mx + mw / 2)) $((my + mh - mh / 6))
    e2e_wait_exit "$E2E_APP_PID"
    check_eq "\"Exit\" ends the program with 0" 0 "$EXIT_STATUS"
  else
    fail "a right click opens the icon's menu"
  fi
fi
check_eq "nothing on stderr" "" "$(messages)"

# The compositor going away ends the program with 1 and a line saying so.
if kill -0 "$E2E_APP_PID" 2>/dev/null; then
  kill "$E2E_APP_PID"
  wait "$E2E_APP_PID" 2>/dev/null
fi
as_user_bg "$E2E_TMP/app-again.log" "$binary"
E2E_APP_PID=$WL_PID
wl_wait_window Brivane.ScreenshotTool || fail "the program starts again"
kill "$WL_SWAY_PID"
e2e_wait_exit "$E2E_APP_PID"
check_eq "exit status once the compositor is gone" 1 "$EXIT_STATUS"
grep -q '^vistrel: lost the connection to the Wayland compositor "wayland-[0-9]*": ' "$E2E_TMP/app-again.log" &&
  ok "it says the compositor is gone" || fail "it says the compositor is gone: '$(cat "$E2E_TMP/app-again.log")'"

e2e_finish
