#!/usr/bin/env bash
# Without a usable X display the program says what is wrong and what to do, in one line
# on stderr, and exits with 1, leaving nothing behind.
# Usage: no_display.sh VISTREL
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
binary=$1
e2e_begin no-display

run_without() {  # run_without NAME DISPLAY-VALUE|-: runs the program, sets STATUS and ERR
  local status
  if [ "$2" == "-" ]; then
    env -u DISPLAY -u W32_DRIVER timeout 20 "$binary" >"$E2E_TMP/$1.out" 2>"$E2E_TMP/$1.err"
  else
    env -u W32_DRIVER DISPLAY="$2" timeout 20 "$binary" >"$E2E_TMP/$1.out" 2>"$E2E_TMP/$1.err"
  fi
  STATUS=$?
  ERR=$(cat "$E2E_TMP/$1.err")
}

# A display number nothing listens on: the highest free one below 1000.
free=999
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free - 1)); done

run_without unset -
check_eq "exit status without DISPLAY" 1 "$STATUS"
check_eq "one line on stderr" 1 "$(grep -c . <<<"$ERR")"
grep -q "DISPLAY" <<<"$ERR" && grep -q "W32_DRIVER=headless" <<<"$ERR" && ok "it says what to do: $ERR" ||
  fail "it says what to do: '$ERR'"

run_without unreachable ":$free"
check_eq "exit status with an unreachable display" 1 "$STATUS"
check_eq "the message names the display" \
  "vistrel: cannot open the X display \":$free\" (set DISPLAY to a running X server, or W32_DRIVER=headless for a virtual screen)" \
  "$ERR"
check_eq "nothing on stdout" "" "$(cat "$E2E_TMP/unreachable.out")"

e2e_finish
