# Pieces of the notification-area tests, on top of e2e_lib.sh: tray hosts (trayer for the
# XEmbed system tray, a private session bus with the test watcher for StatusNotifierItem),
# and finding the icon, its tooltip and the tray menu on the screen.

# tray_begin NAME TOOL...: e2e_begin, and the hosts' tools. A missing tray host or bus
# daemon skips the test; anything else missing is a failure, as install-deps.sh installs it.
tray_begin() {
  local name=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 && continue
    case "$tool" in
      trayer | dbus-daemon)
        echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
        exit $E2E_SKIP
        ;;
      *)
        echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"
        exit 1
        ;;
    esac
  done
  e2e_begin "$name"
  # In the sanitizer build, fontconfig's caches are not the programs' leaks.
  export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/tray_lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  # A session bus of the user's own desktop must not take the icon: unless a test starts
  # a private one, there is none.
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_TMP/no-session-bus"
}

# tray_start_openbox: a window manager without a tray of its own, private configuration.
tray_start_openbox() {
  HOME="$E2E_TMP" openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
  E2E_PIDS+=($!)
  # The theme is announced late in its start-up, after it has taken the root; a window
  # mapped before it is done can be missed, so it is given a moment more after that.
  for _ in $(seq 200); do
    if xprop -root _OB_THEME 2>/dev/null | grep -q '='; then
      sleep 0.3
      return 0
    fi
    sleep 0.05
  done
  echo "FAIL: openbox did not start"
  exit 1
}

# tray_start_trayer: an XEmbed system tray at the bottom right; TRAYER_PID is its process.
tray_start_trayer() {
  HOME="$E2E_TMP" trayer --edge bottom --align right --widthtype request --height 32 \
    >>"$E2E_TMP/trayer.log" 2>&1 &
  TRAYER_PID=$!
  E2E_PIDS+=($TRAYER_PID)
}

tray_stop() {
  kill "$1" 2>/dev/null
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.05; done
  wait "$1" 2>/dev/null || true
}

# tray_start_bus: a private session bus; exports DBUS_SESSION_BUS_ADDRESS; BUS_PID is the
# daemon.
tray_start_bus() {
  local out
  out=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1) || {
    echo "FAIL: dbus-daemon did not start"
    exit 1
  }
  export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$out")
  BUS_PID=$(sed -n 2p <<<"$out")
  E2E_PIDS+=($BUS_PID)
}

# tray_start_sni_host BINARY [--no-host]: the test watcher (and host); its lines go to
# sni_host.log, appended across restarts; SNI_HOST_PID is its process. Its commands come
# from the file SNI_HOST_INPUT names (a fifo), if set.
tray_start_sni_host() {
  local binary=$1
  shift
  local before
  before=$(grep -c '^ready' "$E2E_TMP/sni_host.log" 2>/dev/null || true)
  "$binary" "$@" <"${SNI_HOST_INPUT:-/dev/null}" >>"$E2E_TMP/sni_host.log" 2>&1 &
  SNI_HOST_PID=$!
  E2E_PIDS+=($SNI_HOST_PID)
  for _ in $(seq 200); do
    [ "$(grep -c '^ready' "$E2E_TMP/sni_host.log" 2>/dev/null || true)" -gt "${before:-0}" ] && return 0
    sleep 0.05
  done
  echo "FAIL: the test watcher did not start"
  cat "$E2E_TMP/sni_host.log"
  exit 1
}

# wait_line FILE REGEX [COUNT]: waits until FILE has at least COUNT (1) lines matching.
wait_line() {
  local want=${3:-1}
  for _ in $(seq 200); do
    [ "$(grep -cE "$2" "$1" 2>/dev/null || true)" -ge "$want" ] && return 0
    sleep 0.05
  done
  return 1
}

# tray_icons INSTANCE: the viewable, docked XEmbed icon windows of that WM_CLASS instance.
tray_icons() {
  local w parent
  for w in $(xdotool search --classname "^$1\$" 2>/dev/null); do
    # Some embedders rewrite the property with the type CARDINAL.
    xprop -id "$w" _XEMBED_INFO 2>/dev/null | grep -qE '= (0x0, 0x1|0, 1)$' || continue
    xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
    parent=$(xwininfo -children -id "$w" 2>/dev/null | awk '/Parent window id:/ {print $4}')
    [ "$(printf '%d' "$parent")" -ne "$(printf '%d' "$(xwininfo -root | awk '/Window id:/ {print $4}')")" ] || continue
    echo "$w"
  done
}

# trayer_slots: the icon slots trayer itself holds, whoever's icon they were for: the windows
# of its panel larger than a pixel. What its user sees, where tray_icons sees our side.
trayer_slots() {
  local panel
  for panel in $(xdotool search --classname '^panel$' 2>/dev/null); do
    xprop -id "$panel" WM_CLASS 2>/dev/null | grep -q '"panel", "trayer"$' || continue
    xwininfo -children -id "$panel" 2>/dev/null | awk '$1 ~ /^0x/ && $0 !~ / 1x1[+-]/ {print $1}'
  done
}

# tray_wait_icon INSTANCE: waits for a docked icon and prints its window.
tray_wait_icon() { wait_first tray_icons "$1"; }
tray_wait_no_icon() { wait_none tray_icons "$1"; }

# tray_start_app BINARY: starts the program and waits for its main window (W) and its docked
# icon (I, centred at icon_x, icon_y); ends the test when either does not come.
tray_start_app() {
  e2e_start_app "$1"
  W=$(e2e_find_window Brivane.ScreenshotTool)
  [ -n "$W" ] || { fail "the main window appears"; cat "$E2E_TMP/app.err"; e2e_finish; }
  I=$(tray_wait_icon vistrel)
  [ -n "$I" ] || { fail "the icon docks"; e2e_finish; }
  win_geometry "$I"
  icon_x=$((WIN_X + WIN_W / 2)) icon_y=$((WIN_Y + WIN_H / 2))
}

# typed_windows TYPE: viewable top-level override-redirect windows of that
# _NET_WM_WINDOW_TYPE suffix (TOOLTIP, POPUP_MENU).
typed_windows() {
  local w
  for w in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q "_NET_WM_WINDOW_TYPE_$1" || continue
    xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
    echo "$w"
  done
}

wait_typed_window() { wait_first typed_windows "$1"; }
wait_no_typed_window() { wait_none typed_windows "$1"; }

# net_wm_name WINDOW: the window's _NET_WM_NAME text.
net_wm_name() {
  xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^[^=]*= "\(.*\)"$/\1/p'
}

# colours_in IMAGE X Y W H: how many different colours a screen region holds.
colours_in() {
  /usr/bin/convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -format '%k' info: 2>/dev/null
}

# tray_wait_exit PID: waits up to ten seconds for the process, a child of this shell, to
# end; sets EXIT_STATUS to its status, or "running" if it did not end. Not for $(...): a
# subshell cannot wait for its parent's children.
tray_wait_exit() {
  EXIT_STATUS=running
  for _ in $(seq 200); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1" 2>/dev/null
      EXIT_STATUS=$?
      return
    fi
    sleep 0.05
  done
}

# wait_pixel NAME X Y rrggbb: takes screenshots until the screen point shows the colour
# (drawing follows mapping by a moment); prints the last colour seen.
wait_pixel() {
  local seen=""
  for _ in $(seq 40); do
    seen=$(pixel "$(shot "$1")" "$2" "$3")
    [ "$seen" == "$4" ] && break
    sleep 0.05
  done
  echo "$seen"
}

# tray_menu_exit MENU: clicks the menu's last item ("Exit"), an eighth of its height above
# its bottom edge, whatever the scale.
tray_menu_exit() {
  win_geometry "$1"
  xdotool mousemove --sync $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H - WIN_H / 8)) click 1
}

# tray_check_menu_at MENU X Y: the menu's bottom-left corner is at the point, or, where
# the menu would leave the screen that way, its corner on the other side of the point.
tray_check_menu_at() {
  win_geometry "$1"
  if [ $(($2 + WIN_W)) -le "$SCREEN_W" ]; then
    check_eq "the menu's left edge is at the point" "$2" "$WIN_X"
  else
    check_eq "the menu opens leftwards, its right edge at the point" "$2" $((WIN_X + WIN_W))
  fi
  if [ $(($3 - WIN_H)) -ge 0 ]; then
    check_eq "the menu's bottom edge is at the point" "$3" $((WIN_Y + WIN_H))
  else
    check_eq "the menu opens downwards, its top edge at the point" "$3" "$WIN_Y"
  fi
}

# wait_colours NAME X Y W H MIN: takes screenshots until the region holds at least MIN
# colours (an icon drawn, not just its background); prints the last count.
wait_colours() {
  local n=0
  for _ in $(seq 40); do
    n=$(colours_in "$(shot "$1")" "$2" "$3" "$4" "$5")
    [ "${n:-0}" -ge "$6" ] && break
    sleep 0.05
  done
  echo "${n:-0}"
}

# sni_property SERVICE NAME: a property of the status-notifier item SERVICE (as the watcher
# lists it: "UNIQUE-NAME/PATH", some with "@" for "/") exports, as busctl prints it.
sni_property() {
  busctl --address="$DBUS_SESSION_BUS_ADDRESS" get-property "${1%%[/@]*}" "/${1#*/}" \
    org.kde.StatusNotifierItem "$2" 2>&1
}

# sni_service_pid SERVICE: the process behind the item's connection.
sni_service_pid() {
  busctl --address="$DBUS_SESSION_BUS_ADDRESS" status "${1%%[/@]*}" 2>/dev/null | sed -n 's/^PID=//p'
}
