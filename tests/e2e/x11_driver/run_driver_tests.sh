#!/usr/bin/env bash
# Runs the X11 driver's tests on a private Xvfb with IceWM at the DPI given.
# Usage: run_driver_tests.sh TEST_PROGRAM DPI
set -uo pipefail
source "$(dirname "$0")/../e2e_lib.sh"
program=$1
dpi=$2
e2e_begin driver-$dpi
e2e_start_display "$dpi" 1600x1000
e2e_start_wm
E2E_SCREEN_W=$SCREEN_W E2E_SCREEN_H=$SCREEN_H E2E_DPI=$dpi "$program"
