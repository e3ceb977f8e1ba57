#!/usr/bin/env bash
# The program against compositors that fail it: one without xdg-shell is named at start,
# and one that answers the first window with a protocol error ends the program with 1 and
# a line saying which error, never a crash.
# Usage: wayland_faults.sh VISTREL FAKE_COMPOSITOR
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
binary=$1
fake=$2
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/vistrel-e2e-wayland-faults.XXXXXX")
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM
mkdir -m 700 "$E2E_TMP/run"
export XDG_RUNTIME_DIR=$E2E_TMP/run DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_TMP/no-session-bus"
unset DISPLAY W32_DRIVER WAYLAND_SOCKET

# run_against MODE: the program on a fresh fake compositor; sets STATUS and ERR.
run_against() {
  export WAYLAND_DISPLAY=wayland-$1
  "$fake" "$1" >"$E2E_TMP/$1.fake" 2>&1 &
  local fake_pid=$!
  E2E_PIDS+=($fake_pid)
  for _ in $(seq 100); do grep -q ready "$E2E_TMP/$1.fake" && break; sleep 0.05; done
  timeout 20 "$binary" >"$E2E_TMP/$1.out" 2>"$E2E_TMP/$1.err"
  STATUS=$?
  ERR=$(app_messages "$E2E_TMP/$1.err")
  kill "$fake_pid" 2>/dev/null
}

run_against no-shell
check_eq "exit status without xdg-shell" 1 "$STATUS"
check_eq "one line saying what is missing" \
  "vistrel: the Wayland compositor \"wayland-no-shell\" does not offer xdg_wm_base (xdg-shell), which this program needs for its windows (use W32_DRIVER=x11 to run through XWayland)" \
  "$ERR"

run_against error-on-surface
check_eq "exit status after a protocol error" 1 "$STATUS"
grep -q '^vistrel: lost the connection to the Wayland compositor "wayland-error-on-surface": the compositor ended the connection over a protocol error (wl_compositor error 0 on object [0-9]*)$' <<<"$ERR" &&
  ok "the protocol error is named" || fail "the protocol error is named: '$ERR'"
# With no session bus the icon has nowhere to go, and the program says so.
grep -q '^vistrel: no session bus to show the notification icon on' <<<"$ERR" &&
  ok "it says the icon has no session bus" || fail "it says the icon has no session bus: '$ERR'"

e2e_finish
