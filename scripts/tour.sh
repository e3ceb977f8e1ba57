#!/usr/bin/env bash
# Starts Vistrel. With a display, simply runs it there. Without one, starts a private
# virtual display with a window manager and a notification area, runs Vistrel in it,
# clicks through a short tour, keeps a screenshot of every step and stops everything it
# started, whatever happens. It builds nothing: pass the built program.
# Usage: tour.sh PATH/TO/vistrel
set -euo pipefail

binary=${1:-}
if [ -z "$binary" ] || [ ! -x "$binary" ]; then
  echo "usage: $0 PATH/TO/vistrel (the built program; scripts/run.sh builds it)" >&2
  exit 2
fi
if [ -n "${DISPLAY:-}" ]; then
  exec "$binary"
fi

for tool in Xvfb xdotool xwininfo xprop /usr/bin/import; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "tour: $tool is missing; bash scripts/install-deps.sh installs what the tour needs" >&2
    exit 1
  fi
done
if command -v icewm >/dev/null 2>&1; then
  wm=icewm
elif command -v openbox >/dev/null 2>&1 && command -v trayer >/dev/null 2>&1; then
  wm=openbox
else
  echo "tour: no window manager with a notification area (icewm, or openbox and trayer) is installed" >&2
  exit 1
fi

repo=$(cd "$(dirname "$0")/.." && pwd)
shots="$repo/build/tour"
rm -rf "$shots"
mkdir -p "$shots"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vistrel-tour.XXXXXX")
pids=()
cleanup() {
  local status=$? pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -9 "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$scratch"
  [ $status -ne 0 ] && echo "tour: stopped early (status $status); the screenshots so far are in $shots" >&2
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

step=0
snap() {
  step=$((step + 1))
  sleep 0.4
  local file
  file=$(printf '%s/%02d-%s.png' "$shots" "$step" "$1")
  /usr/bin/import -window root "$file"
  echo "  $(printf '%02d' $step) $2: $file"
}
wait_for() {  # wait_for WHAT COMMAND...: retries the command for up to ten seconds
  local what=$1
  shift
  for _ in $(seq 200); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done
  echo "tour: $what did not happen" >&2
  exit 1
}

echo "Starting a private X server for the tour"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset 3>"$scratch/display" \
  >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
wait_for "the X server's start" grep -q '^[0-9]' "$scratch/display"
export DISPLAY=":$(head -1 "$scratch/display")"
wait_for "the X server's answer" xprop -root
# Nothing of the user's own desktop session may take part.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus"

if [ "$wm" == icewm ]; then
  mkdir -p "$scratch/icewm"
  printf 'TaskBarShowClock=0\nTaskBarShowTray=1\n' >"$scratch/icewm/preferences"
  HOME="$scratch" ICEWM_PRIVCFG="$scratch/icewm" icewm >"$scratch/wm.log" 2>&1 &
  pids+=($!)
else
  HOME="$scratch" openbox --sm-disable >"$scratch/wm.log" 2>&1 &
  pids+=($!)
  HOME="$scratch" trayer --edge bottom --align right --widthtype request --height 32 >"$scratch/trayer.log" 2>&1 &
  pids+=($!)
fi
wait_for "the window manager's start" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'

"$binary" >"$scratch/vistrel.log" 2>&1 &
app=$!
pids+=($app)
main=""
find_main() {
  main=$(xdotool search --onlyvisible --class '^Brivane\.ScreenshotTool$' 2>/dev/null | head -1)
  [ -n "$main" ]
}
wait_for "Vistrel's window" find_main
xdotool windowactivate --sync "$main" 2>/dev/null || true
eval "$(xwininfo -id "$main" | awk '/Absolute upper-left X:/ {print "wx=" $NF} /Absolute upper-left Y:/ {print "wy=" $NF}')"
click() { xdotool mousemove --sync $((wx + $1)) $((wy + $2)) click "${3:-1}"; }

echo "Tour of Vistrel on $DISPLAY ($wm); screenshots:"
snap start "the main window"
click 250 138
snap mode-window "the Window mode card chosen"
click 130 237
snap delay "the Delay card stepped to 3 seconds"
click 250 322
snap capture "the capture button pressed (demo only)"
click 459 41
settings=""
find_settings() {
  settings=$(xdotool search --onlyvisible --class '^Brivane\.ScreenshotTool\.Settings$' 2>/dev/null | head -1)
  [ -n "$settings" ]
}
wait_for "the settings window" find_settings
snap settings "the settings window from the header's button"
eval "$(xwininfo -id "$settings" | awk '/Absolute upper-left X:/ {print "sx=" $NF} /Absolute upper-left Y:/ {print "sy=" $NF}')"
xdotool mousemove --sync $((sx + 334)) $((sy + 236)) click 1
snap done "Done closes the settings window"

icon=""
find_icon() {
  local w
  for w in $(xdotool search --classname '^vistrel$' 2>/dev/null); do
    xprop -id "$w" _XEMBED_INFO 2>/dev/null | grep -qE '= (0x)?0, (0x)?1' || continue
    xwininfo -id "$w" | grep -q IsViewable || continue
    icon=$w
    return 0
  done
  return 1
}
wait_for "the notification-area icon" find_icon
eval "$(xwininfo -id "$icon" | awk '/Absolute upper-left X:/ {print "ix=" $NF} /Absolute upper-left Y:/ {print "iy=" $NF} /Width:/ {print "iw=" $NF} /Height:/ {print "ih=" $NF}')"
xdotool mousemove --sync $((ix + iw / 2)) $((iy + ih / 2)) click 3
menu=""
find_menu() {
  local w
  for w in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q POPUP_MENU || continue
    xwininfo -id "$w" | grep -q IsViewable || continue
    menu=$w
    return 0
  done
  return 1
}
wait_for "the notification-area menu" find_menu
snap tray-menu "the notification-area icon's menu"
eval "$(xwininfo -id "$menu" | awk '/Absolute upper-left X:/ {print "mx=" $NF} /Absolute upper-left Y:/ {print "my=" $NF} /Width:/ {print "mw=" $NF} /Height:/ {print "mh=" $NF}')"
xdotool mousemove --sync $((mx + mw / 2)) $((my + mh - 12)) click 1
wait_for "Vistrel's exit after Exit" sh -c "! kill -0 $app"
status=0
wait "$app" || status=$?
snap exit "after Exit: Vistrel has ended (status $status)"
echo "The tour's screenshots are in $shots"
