#!/usr/bin/env bash
# Runs the Wayland driver's tests on a private sway at the scale given.
# Usage: run_driver_tests.sh TEST_PROGRAM SCALE
set -uo pipefail
source "$(dirname "$0")/../e2e_lib.sh"
source "$(dirname "$0")/../wayland_lib.sh"
program=$1
scale=$2
wl_begin wayland-driver-$scale
wl_start_sway "$scale" "$((1200 * scale))x$((800 * scale))"
# The driver's own caption draws text through the layer's typefaces: the sanitizer build's
# leak checker is told about fontconfig's patterns as in the tray tests.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/.." && pwd)/tray_lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# The driver's icons have no session bus here.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_TMP/no-session-bus"
E2E_SCALE=$scale E2E_LAYOUT_W=$LAYOUT_W E2E_LAYOUT_H=$LAYOUT_H E2E_SWAY_PID=$WL_SWAY_PID "$program"
