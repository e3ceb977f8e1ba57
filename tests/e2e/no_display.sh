#!/usr/bin/env bash
# Without a usable display the program says what is wrong and what to do, in one line
# on stderr, and exits with 1, leaving nothing behind; on the headless screen it says why it
# ends.
# Usage: no_display.sh VISTREL
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
binary=$1
e2e_begin no-display
mkdir -m 700 "$E2E_TMP/run"

run_without() {  # run_without NAME DISPLAY-VALUE|- [VAR=VALUE...]: runs the program, sets STATUS and ERR
  local name=$1 display=$2
  shift 2
  # An empty runtime folder: no compositor of the user's own is found through it.
  if [ "$display" == "-" ]; then
    env -u DISPLAY -u W32_DRIVER -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$E2E_TMP/run" "$@" timeout 20 "$binary" >"$E2E_TMP/$name.out" 2>"$E2E_TMP/$name.err"
  else
    env -u W32_DRIVER -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$E2E_TMP/run" DISPLAY="$display" "$@" timeout 20 "$binary" >"$E2E_TMP/$name.out" \
      2>"$E2E_TMP/$name.err"
  fi
  STATUS=$?
  ERR=$(app_messages "$E2E_TMP/$name.err")
}

# A display number nothing listens on: the highest free one below 1000.
free=999
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free - 1)); done

run_without unset -
check_eq "exit status without DISPLAY" 1 "$STATUS"
check_eq "one line on stderr" 1 "$(grep -c . <<<"$ERR")"
grep -q "WAYLAND_DISPLAY nor DISPLAY" <<<"$ERR" && grep -q "W32_DRIVER=headless" <<<"$ERR" && ok "it says what to do: $ERR" ||
  fail "it says what to do: '$ERR'"

run_without unreachable ":$free"
check_eq "exit status with an unreachable display" 1 "$STATUS"
check_eq "the message names the display" \
  "vistrel: cannot open the X display \":$free\" (set DISPLAY to a running X server, or W32_DRIVER=headless for a virtual screen)" \
  "$ERR"
check_eq "nothing on stdout" "" "$(cat "$E2E_TMP/unreachable.out")"

# A Wayland session comes first, even with DISPLAY set as XWayland sets it; a compositor
# that cannot be reached is named, and nothing else is tried behind the user's back.
run_without wayland - WAYLAND_DISPLAY=wayland-0
check_eq "exit status with an unreachable compositor" 1 "$STATUS"
check_eq "the message names the compositor" \
  "vistrel: cannot reach the Wayland compositor \"wayland-0\" (No such file or directory; set WAYLAND_DISPLAY to a running compositor, or W32_DRIVER=x11 with DISPLAY for an X server)" \
  "$ERR"
run_without wayland-and-x ":$free" WAYLAND_DISPLAY=wayland-0
check_eq "with DISPLAY set too, Wayland is chosen" "$(cat "$E2E_TMP/wayland.err")" "$ERR"
run_without no-runtime - WAYLAND_DISPLAY=wayland-0 XDG_RUNTIME_DIR=
grep -q "XDG_RUNTIME_DIR is not set" <<<"$ERR" && check_eq "one line without XDG_RUNTIME_DIR" 1 "$(grep -c . <<<"$ERR")" ||
  fail "the message says XDG_RUNTIME_DIR is missing: '$ERR'"
run_without x11-chosen ":$free" W32_DRIVER=x11 WAYLAND_DISPLAY=wayland-0
grep -q "cannot open the X display" <<<"$ERR" && ok "W32_DRIVER=x11 chooses X11 in a Wayland session" ||
  fail "W32_DRIVER=x11 chooses X11 in a Wayland session: '$ERR'"

# The virtual screen has no input: the program ends at once, and says why, once, along with
# every environment value it refused.
run_without headless - W32_DRIVER=headless W32_DPI=96.5 W32_SCREEN=640x480junk
check_eq "exit status on the headless screen" 1 "$STATUS"
check_eq "three lines on stderr" 3 "$(grep -c . <<<"$ERR")"
grep -qF "ignoring W32_DPI='96.5' (expected a whole number from 24 to 960)" <<<"$ERR" &&
  grep -qF "ignoring W32_SCREEN='640x480junk' (expected WIDTHxHEIGHT, each 1 to 32767)" <<<"$ERR" &&
  grep -qF "the headless display has no more input, so the program ends" <<<"$ERR" &&
  ok "the headless screen says what it refused and why it ends" || fail "the headless screen's words: '$ERR'"

e2e_finish
