# Shared pieces of the end-to-end tests: a private X server with a window manager, the
# program under test, checks that report and count failures, and a clean-up that stops
# everything these tests started, whatever way the script ends.
#
# Sourced by the test scripts; they call e2e_begin first and e2e_finish last.

E2E_SKIP=77
E2E_FAILURES=0
E2E_PIDS=()
E2E_TMP=""
E2E_APP_PID=""

e2e_cleanup() {
  local pid
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${E2E_PIDS[i]}
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${E2E_PIDS[@]}"; do
    for _ in $(seq 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  E2E_PIDS=()
  if [ -n "$E2E_TMP" ] && [ -z "${E2E_KEEP:-}" ]; then rm -rf "$E2E_TMP"; fi
}

# e2e_begin NAME: checks the tools, makes a scratch directory and arms the clean-up.
e2e_begin() {
  local tool
  for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
      exit $E2E_SKIP
    fi
  done
  for tool in xprop xwininfo icewm /usr/bin/import /usr/bin/convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"
      exit 1
    fi
  done
  E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/vistrel-e2e-$1.XXXXXX")
  trap e2e_cleanup EXIT
  # The program must not find a notification host of the user's own desktop on D-Bus.
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_TMP/no-session-bus"
  trap 'exit 130' INT TERM
}

e2e_finish() {
  if [ "$E2E_FAILURES" -eq 0 ]; then
    echo "PASS"
    exit 0
  fi
  echo "FAILED: $E2E_FAILURES check(s)"
  [ -n "$E2E_TMP" ] && echo "(screenshots and logs kept in $E2E_TMP)" && E2E_KEEP=1
  exit 1
}

ok() { echo "ok   - $*"; }
fail() {
  echo "FAIL - $*"
  E2E_FAILURES=$((E2E_FAILURES + 1))
}

# check_eq WHAT EXPECTED ACTUAL
check_eq() {
  if [ "$2" == "$3" ]; then ok "$1 ($3)"; else fail "$1: expected '$2', got '$3'"; fi
}

# check_near WHAT EXPECTED ACTUAL TOLERANCE
check_near() {
  local d=$(($3 - $2))
  [ $d -lt 0 ] && d=$((-d))
  if [ $d -le "$4" ]; then ok "$1 ($3, expected $2 +-$4)"; else fail "$1: expected $2 +-$4, got $3"; fi
}

# e2e_start_display DPI [WIDTHxHEIGHT]: a private Xvfb on a free display number.
e2e_start_display() {
  local dpi=$1 size=${2:-1920x1200} fifo="$E2E_TMP/displayfd"
  : >"$fifo"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -dpi "$dpi" -nolisten tcp -noreset 3>"$fifo" \
    >"$E2E_TMP/xvfb.log" 2>&1 &
  E2E_PIDS+=($!)
  for _ in $(seq 200); do
    grep -q '^[0-9]' "$fifo" 2>/dev/null && break
    sleep 0.05
  done
  if ! grep -q '^[0-9]' "$fifo"; then
    echo "FAIL: Xvfb did not start"; cat "$E2E_TMP/xvfb.log"; exit 1
  fi
  export DISPLAY=":$(head -1 "$fifo")"
  for _ in $(seq 100); do xprop -root >/dev/null 2>&1 && break; sleep 0.05; done
  SCREEN_W=${size%x*}
  SCREEN_H=${size#*x}
}

# e2e_start_wm: IceWM with its taskbar and notification area, configured privately so
# nothing of the user's own configuration is read or written.
e2e_start_wm() {
  mkdir -p "$E2E_TMP/icewm"
  cat >"$E2E_TMP/icewm/preferences" <<'PREFS'
TaskBarShowClock=0
TaskBarShowCPUStatus=0
TaskBarShowNetStatus=0
TaskBarShowMailboxStatus=0
TaskBarShowTray=1
TaskBarAtTop=0
ShowTaskBar=1
FocusRequestFlashTime=0
PREFS
  : >"$E2E_TMP/icewm/startup"
  HOME="$E2E_TMP" ICEWM_PRIVCFG="$E2E_TMP/icewm" icewm >"$E2E_TMP/icewm.log" 2>&1 &
  E2E_PIDS+=($!)
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "FAIL: icewm did not start"; exit 1; }
  # The program docks its icon whenever the notification area appears, but the tests
  # want it there from the start.
  for _ in $(seq 200); do
    xwininfo -root -tree 2>/dev/null | grep -q '"SystemTray"' && break
    sleep 0.05
  done
}

# e2e_start_app BINARY [ENV...]: starts the program, its output in app.out and app.err.
e2e_start_app() {
  local binary=$1
  shift
  env "$@" "$binary" >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
  E2E_APP_PID=$!
  E2E_PIDS+=($E2E_APP_PID)
}

# managed_windows CLASS: the window manager's client windows of that WM_CLASS class.
managed_windows() {
  local w clients
  clients=$(xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*')
  for w in $(xdotool search --onlyvisible --class "^${1//./\\.}\$" 2>/dev/null); do
    grep -qix "$(printf '0x%x' "$w")" <<<"$clients" && echo "$w"
  done
}

# e2e_wait_exit PID: waits up to ten seconds for the program to end; sets EXIT_STATUS to
# its status, or "running" if it did not end.
e2e_wait_exit() {
  EXIT_STATUS=running
  for _ in $(seq 200); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1" 2>/dev/null
      EXIT_STATUS=$?
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# app_messages [FILE]: what the program wrote on stderr (or in FILE), without the leak
# checker's summary of the suppressions it used (a sanitizer build prints one at every
# normal exit).
app_messages() {
  awk '/^-+$/ { next } /^Suppressions used:/ { skip = 1; next } skip && /^ *(count|[0-9]+ )/ { next } { skip = 0; print }' \
    "${1:-$E2E_TMP/app.err}"
}

# wait_first COMMAND...: waits up to ten seconds for the command to print something and
# prints its first line (nothing if it never does).
wait_first() {
  local out=""
  for _ in $(seq 200); do
    out=$("$@" | head -1)
    [ -n "$out" ] && break
    sleep 0.05
  done
  echo "$out"
}

# wait_none COMMAND...: waits up to ten seconds for the command to print nothing.
wait_none() {
  for _ in $(seq 200); do
    [ -z "$("$@")" ] && return 0
    sleep 0.05
  done
  return 1
}

# e2e_find_window CLASS: the shown, managed window of that class, waiting for it.
e2e_find_window() { wait_first managed_windows "$1"; }

# is_withdrawn WINDOW: unmapped and gone from the window manager's list (hidden, not iconic).
is_withdrawn() {
  xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' && return 1
  xprop -root _NET_CLIENT_LIST | grep -qi "$(printf '0x%x' "$1")" && return 1
  return 0
}

e2e_wait_withdrawn() {
  for _ in $(seq 100); do
    is_withdrawn "$1" && return 0
    sleep 0.05
  done
  return 1
}

# e2e_wait_unmapped WINDOW: waits until the window is no longer viewable.
e2e_wait_unmapped() {
  for _ in $(seq 100); do
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' || return 0
    sleep 0.05
  done
  return 1
}

e2e_wait_viewable() {
  for _ in $(seq 100); do
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
    sleep 0.05
  done
  return 1
}

# win_geometry WINDOW: sets WIN_X WIN_Y (client area on the screen) WIN_W WIN_H.
win_geometry() {
  local info
  info=$(xwininfo -id "$1")
  WIN_X=$(awk '/Absolute upper-left X:/ {print $NF}' <<<"$info")
  WIN_Y=$(awk '/Absolute upper-left Y:/ {print $NF}' <<<"$info")
  WIN_W=$(awk '/^ *Width:/ {print $NF}' <<<"$info")
  WIN_H=$(awk '/^ *Height:/ {print $NF}' <<<"$info")
}

# frame_extents WINDOW: sets EXT_L EXT_R EXT_T EXT_B from _NET_FRAME_EXTENTS.
frame_extents() {
  local v
  v=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
  IFS=, read -r EXT_L EXT_R EXT_T EXT_B <<<"$v"
  EXT_L=${EXT_L:-0} EXT_R=${EXT_R:-0} EXT_T=${EXT_T:-0} EXT_B=${EXT_B:-0}
}

# shot NAME: a screenshot of the whole screen, kept in the scratch directory.
shot() {
  /usr/bin/import -window root "$E2E_TMP/$1.png" 2>/dev/null
  echo "$E2E_TMP/$1.png"
}

# pixel IMAGE X Y: the colour at a screen point as RRGGBB.
pixel() {
  /usr/bin/convert "$1" -format "%[hex:p{$2,$3}]" info: 2>/dev/null | cut -c1-6 | tr 'A-F' 'a-f'
}

# region_sum IMAGE X Y W H: a fingerprint of a screen region, to tell whether it changed.
region_sum() {
  /usr/bin/convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -depth 8 rgb:- 2>/dev/null | md5sum | cut -c1-32
}

# click_client WINDOW X Y: a real (XTEST) left click at client coordinates of the window.
click_client() {
  win_geometry "$1"
  xdotool mousemove --sync $((WIN_X + $2)) $((WIN_Y + $3)) click 1
}

# scaled LOGICAL: a logical coordinate in device pixels at the current scale (x1000).
scaled() { echo $(($1 * E2E_SCALE / 1000)); }
