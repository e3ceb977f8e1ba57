// The notification-area icons the program added, known by window and id, and how their
// host's input reaches the program: as the icon's callback message, encoded for the
// version the icon asked for.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "driver/driver.h"

namespace win32 {

struct NotifyIcon {
  HWND hwnd = nullptr;
  UINT id = 0;
  UINT callback = 0;
  bool has_callback = false;
  HICON icon = nullptr;
  std::u16string tip;
  bool has_tip = false;
  bool show_tip = false;
  UINT version = 0;
  TrayIconId driver_id = 0;
  int image_size = 0;
  std::u16string shown_tip;  // what the host was given
};

const std::vector<NotifyIcon>& notify_icons();
// Removes a destroyed window's icons from the host, as the shell does when it notices.
void forget_notify_icons_of(HWND hwnd);
// Removes every icon (a new session).
void remove_all_notify_icons();
void deliver_tray_input(TrayIconId icon, TrayInput event, POINT anchor);

}  // namespace win32
