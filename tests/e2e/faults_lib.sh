# Pieces shared by the environment-fault tests, on top of e2e_lib.sh and tray_lib.sh:
# waiting for the program to end, and ending it the way its user does.

# faults_wait_exit PID SECONDS: waits for the process, a child of this shell, to end; sets
# EXIT_STATUS to its status, or "running" if it is still there after SECONDS.
faults_wait_exit() {
  local deadline=$((SECONDS + $2))
  EXIT_STATUS=running
  while [ $SECONDS -lt "$deadline" ]; do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1" 2>/dev/null
      EXIT_STATUS=$?
      return
    fi
    sleep 0.1
  done
}

# faults_exit_through_tray ICON: opens the icon's menu, chooses "Exit" (its last item) and
# checks that the program ends with 0.
faults_exit_through_tray() {
  local icon=$1 menu
  win_geometry "$icon"
  xdotool mousemove --sync $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H / 2)) click 3
  menu=$(wait_typed_window POPUP_MENU)
  if [ -z "$menu" ]; then
    fail "the tray menu opens"
    return
  fi
  win_geometry "$menu"
  xdotool mousemove --sync $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H - WIN_H / 8)) click 1
  faults_wait_exit "$E2E_APP_PID" 20
  check_eq "\"Exit\" ends the program with" 0 "$EXIT_STATUS"
}

# faults_frame_changes WINDOW X Y: clicks a client point and says whether the window's
# pixels changed, by comparing screenshots of its client area before and after.
faults_click_changes_pixels() {
  local before after
  win_geometry "$1"
  before=$(region_sum "$(shot before)" "$WIN_X" "$WIN_Y" "$WIN_W" "$WIN_H")
  click_client "$1" "$2" "$3"
  for _ in $(seq 60); do
    after=$(region_sum "$(shot after)" "$WIN_X" "$WIN_Y" "$WIN_W" "$WIN_H")
    [ "$after" != "$before" ] && return 0
    sleep 0.05
  done
  return 1
}

# viewable_main_windows: the program's mapped main windows, whether or not a window manager
# manages them.
viewable_main_windows() { xdotool search --onlyvisible --class '^Brivane\.ScreenshotTool$' 2>/dev/null; }
