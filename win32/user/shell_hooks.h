// What the window layer tells the shell above it without depending on it: where an icon's
// input goes, which window has gone, and (for the testing interface's reset of the whole
// layer) that every icon goes. The shell fills these in when the program first calls it,
// so a program without icons pays nothing and the window layer names no shell code.
#pragma once

#include <windows.h>

#include "driver/driver.h"

namespace win32 {

struct ShellHooks {
  void (*tray_input)(TrayIconId icon, TrayInput event, POINT anchor) = nullptr;
  void (*window_destroyed)(HWND hwnd) = nullptr;
  void (*remove_all_icons)() = nullptr;
};

ShellHooks& shell_hooks();

}  // namespace win32
