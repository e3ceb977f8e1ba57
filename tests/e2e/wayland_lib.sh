# Shared pieces of the Wayland end-to-end tests: a private sway on the headless backend,
# run (with the program and the bar) as an unprivileged user with a runtime folder of its
# own, and what the tests read from it: the window tree, screenshots, a virtual pointer.
#
# Sourced after e2e_lib.sh; the test calls wl_begin first and e2e_finish last. Nothing of
# the user's own session is used: no X display, a private session bus, private folders.

# wl_begin NAME: checks the tools and makes the scratch and runtime folders.
wl_begin() {
  local tool
  for tool in sway swaymsg grim wtype jq dbus-daemon /usr/bin/convert /usr/bin/compare; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
      exit $E2E_SKIP
    fi
  done
  E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/vistrel-e2e-$1.XXXXXX")
  trap e2e_cleanup EXIT
  trap 'exit 130' INT TERM
  WL_RUN=$E2E_TMP/run
  mkdir -m 700 "$WL_RUN"
  # sway refuses to run as root: the session belongs to an ordinary user, who needs only
  # to pass through the scratch folder to reach its own.
  if [ "$(id -u)" -eq 0 ]; then
    WL_AS=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chmod 711 "$E2E_TMP"
    chown nobody:nogroup "$WL_RUN"
  else
    WL_AS=()
  fi
  unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET W32_DRIVER SWAYSOCK
  export XDG_RUNTIME_DIR=$WL_RUN
}

# wl_reachable BINARY: the binary's path, or a copy the session's user can run when the
# build tree is closed to that user (a build under root's home).
wl_reachable() {
  if as_user test -x "$1"; then
    echo "$1"
  else
    cp "$1" "$WL_RUN/" && chmod 755 "$WL_RUN/$(basename "$1")" && echo "$WL_RUN/$(basename "$1")"
  fi
}

# as_user COMMAND...: runs it as the session's user with the session's environment.
as_user() {
  user_command
  "${USER_COMMAND[@]}" "$@"
}

# as_user_bg LOG COMMAND...: the same in the background, its output in LOG; WL_PID is the
# process itself (not a subshell), so that it can be stopped and waited for.
as_user_bg() {
  local log=$1
  shift
  user_command
  "${USER_COMMAND[@]}" "$@" >"$log" 2>&1 &
  WL_PID=$!
  E2E_PIDS+=($WL_PID)
}

user_command() {
  USER_COMMAND=("${WL_AS[@]}" env HOME="$WL_RUN" XDG_RUNTIME_DIR="$WL_RUN" XDG_CONFIG_HOME="$WL_RUN/config")
  [ -n "${WAYLAND_DISPLAY:-}" ] && USER_COMMAND+=(WAYLAND_DISPLAY="$WAYLAND_DISPLAY")
  [ -n "${SWAYSOCK:-}" ] && USER_COMMAND+=(SWAYSOCK="$SWAYSOCK")
  [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] && USER_COMMAND+=(DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS")
  [ -n "${WL_EXTRA_ENV:-}" ] && USER_COMMAND+=($WL_EXTRA_ENV)
}

# wl_start_sway SCALE WIDTHxHEIGHT: sway on one headless output of that mode and scale;
# exports WAYLAND_DISPLAY and SWAYSOCK; LAYOUT_W and LAYOUT_H are the output's logical size.
wl_start_sway() {
  local scale=$1 mode=$2
  cat >"$WL_RUN/sway.conf" <<CONF
output HEADLESS-1 mode $mode scale $scale
xwayland ${WL_XWAYLAND:-disable}
default_border normal 2
focus_follows_mouse no
CONF
  [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$WL_RUN/sway.conf"
  WL_EXTRA_ENV="WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1" \
    as_user_bg "$E2E_TMP/sway.log" sway -c "$WL_RUN/sway.conf"
  WL_SWAY_PID=$WL_PID
  local socket=""
  for _ in $(seq 200); do
    socket=$(cd "$WL_RUN" && ls -1 sway-ipc.*.sock 2>/dev/null | head -1)
    [ -n "$socket" ] && [ -S "$WL_RUN/wayland-1" -o -S "$WL_RUN/wayland-0" ] && break
    sleep 0.05
  done
  [ -n "$socket" ] || { echo "FAIL: sway did not start"; cat "$E2E_TMP/sway.log"; exit 1; }
  export SWAYSOCK=$WL_RUN/$socket
  export WAYLAND_DISPLAY=$(cd "$WL_RUN" && ls -1 wayland-? | head -1)
  for _ in $(seq 100); do swaymsg -t get_outputs >/dev/null 2>&1 && break; sleep 0.05; done
  local size
  size=$(swaymsg -t get_outputs | jq -r '.[0].rect | "\(.width) \(.height)"')
  LAYOUT_W=${size% *}
  LAYOUT_H=${size#* }
}

# wl_start_bus: a private session bus for the program and the bar.
wl_start_bus() {
  local out
  out=$(as_user dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1) || {
    echo "FAIL: dbus-daemon did not start"
    exit 1
  }
  export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$out")
  E2E_PIDS+=($(sed -n 2p <<<"$out"))
}

# wl_window APP_ID: the tree's node of the shown toplevel with that app_id, as JSON.
wl_window() {
  swaymsg -t get_tree 2>/dev/null |
    jq -c --arg id "$1" '[recurse(.nodes[]?, .floating_nodes[]?) | select(.app_id == $id)] | first // empty'
}

# wl_wait_window APP_ID: waits for it; sets WIN (its JSON) and WIN_X WIN_Y WIN_W WIN_H (the
# surface's logical rectangle on the screen).
wl_wait_window() {
  WIN=$(wait_first wl_window "$1")
  [ -n "$WIN" ] || return 1
  # A window just mapped may still be framed and placed: its place is the one that holds.
  local again
  for _ in $(seq 40); do
    sleep 0.05
    again=$(wl_window "$1")
    [ "$(jq -c '[.rect, .window_rect]' <<<"$again")" == "$(jq -c '[.rect, .window_rect]' <<<"$WIN")" ] && break
    WIN=$again
  done
  read -r WIN_X WIN_Y WIN_W WIN_H < <(jq -r '"\(.rect.x + .window_rect.x) \(.rect.y + .window_rect.y) \(.window_rect.width) \(.window_rect.height)"' <<<"$WIN")
}

wl_wait_no_window() { wait_none wl_window "$1"; }

# wl_shot NAME [X Y W H]: a screenshot (of that logical rectangle), in device pixels at the
# scale WL_SHOT_SCALE (grim's own choice is the outputs' rounded-up scale).
wl_shot() {
  local at=()
  [ -n "${WL_SHOT_SCALE:-}" ] && at=(-s "$WL_SHOT_SCALE")
  if [ $# -gt 1 ]; then grim "${at[@]}" -g "$2,$3 ${4}x$5" "$E2E_TMP/$1.png"; else grim "${at[@]}" "$E2E_TMP/$1.png"; fi
  echo "$E2E_TMP/$1.png"
}

# wl_differing A B: how many pixels of two images of one size differ by more than a little.
wl_differing() {
  /usr/bin/compare -metric AE -fuzz 3% "$1" "$2" null: 2>&1 >/dev/null | cut -d' ' -f1
}

# wl_start_pointer BINARY: a virtual pointer fed through fd 7; wl_pointer COMMAND waits for
# the compositor to have handled the command.
wl_start_pointer() {
  mkfifo "$E2E_TMP/pointer.in"
  "$1" "$LAYOUT_W" "$LAYOUT_H" <"$E2E_TMP/pointer.in" >"$E2E_TMP/pointer.out" 2>"$E2E_TMP/pointer.err" &
  E2E_PIDS+=($!)
  exec 7>"$E2E_TMP/pointer.in"
  WL_POINTER_DONE=0
}

wl_pointer() {
  echo "$*" >&7
  WL_POINTER_DONE=$((WL_POINTER_DONE + 1))
  for _ in $(seq 200); do
    [ "$(grep -c '^ok' "$E2E_TMP/pointer.out")" -ge "$WL_POINTER_DONE" ] && return 0
    sleep 0.05
  done
  echo "virtual pointer stuck: $(cat "$E2E_TMP/pointer.err")"
  return 1
}

# wl_start_waybar: waybar with only its tray, a black bar along the bottom, as the host of
# the program's notification icon; BAR_H is its height in logical pixels.
wl_start_waybar() {
  BAR_H=32
  cat >"$WL_RUN/waybar.json" <<JSON
{ "layer": "top", "position": "bottom", "height": $BAR_H, "modules-right": ["tray"],
  "tray": { "icon-size": 24, "spacing": 8 } }
JSON
  cat >"$WL_RUN/waybar.css" <<'CSS'
* { border: none; border-radius: 0; min-height: 0; }
window#waybar { background: #000000; }
CSS
  [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$WL_RUN/waybar.json" "$WL_RUN/waybar.css"
  as_user_bg "$E2E_TMP/waybar.log" waybar -c "$WL_RUN/waybar.json" -s "$WL_RUN/waybar.css"
  # The bar owns the watcher once its tray is up.
  for _ in $(seq 200); do
    as_user busctl --address="$DBUS_SESSION_BUS_ADDRESS" status org.kde.StatusNotifierWatcher >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "FAIL: waybar's tray did not start"
  cat "$E2E_TMP/waybar.log"
  exit 1
}

# wl_tray_icon: the logical centre "X Y" of what the bar shows (its only module is the
# tray), or nothing while it shows nothing.
wl_tray_icon() {
  local bar box
  # Shot in logical pixels, which are the units of the answer.
  bar=$(WL_SHOT_SCALE=1 wl_shot bar 0 $((LAYOUT_H - BAR_H)) "$LAYOUT_W" "$BAR_H")
  box=$(/usr/bin/convert "$bar" -fuzz 20% -trim -format '%w %h %X %Y' info: 2>/dev/null)
  read -r w h x y <<<"$box"
  # A bar with nothing on it trims to a single pixel.
  [ -n "$w" ] && [ "$w" -gt 4 ] || return 0
  echo "$((${x#+} + w / 2)) $((LAYOUT_H - BAR_H + ${y#+} + h / 2))"
}

# wl_menu_box ICON_X ICON_Y: the logical "LEFT TOP WIDTH HEIGHT" of the white menu the bar
# has opened beside the icon there, as far as it reaches left of the icon (whose own white
# would count too), or nothing while there is none.
wl_menu_box() {
  local x0=$(($1 > 400 ? $1 - 400 : 0)) y0=$(($2 > 400 ? $2 - 400 : 0)) w0 img box
  w0=$(($1 - 14 - x0))
  img=$(WL_SHOT_SCALE=1 wl_shot menu "$x0" "$y0" "$w0" $((LAYOUT_H - y0)))
  box=$(/usr/bin/convert "$img" -background black -flatten -fill black +opaque white -trim \
    -format '%w %h %X %Y' info: 2>/dev/null)
  read -r w h x y <<<"$box"
  [ -n "$w" ] && [ "$w" -gt 20 ] && [ "$h" -gt 20 ] || return 0
  echo "$((x0 + ${x#+})) $((y0 + ${y#+})) $w $h"
}
