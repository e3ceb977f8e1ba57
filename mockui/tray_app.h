// The reusable tray-application framework: one main window, a notification-area icon with
// its menu, a settings window, and the message loop. A subclass paints the main window,
// answers its clicks and names the settings' check boxes.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <string>
#include <vector>

#include "painter.h"
#include "wide_string.h"

namespace mockui {

constexpr UINT WM_TRAYICON = WM_APP + 42;
constexpr UINT ID_TRAY_OPEN = 1001;
constexpr UINT ID_TRAY_SETTINGS = 1002;
constexpr UINT ID_TRAY_EXIT = 1003;
constexpr int ID_SETTINGS_OPTION_BASE = 2000;
constexpr UINT TRAY_ICON_ID = 1;

class TrayApp {
 public:
  // The windows keep the object's address in their user-data slot, so it never moves.
  TrayApp(const TrayApp&) = delete;
  TrayApp& operator=(const TrayApp&) = delete;

  virtual ~TrayApp();

  virtual void paint(Painter& painter) = 0;
  virtual void on_click(int x, int y) = 0;
  virtual WideStringList settings_options() = 0;
  // Creates the settings window on first use, then centres it over the main window, shows
  // and activates it. Only valid once run has created the main window.
  virtual void show_settings();

  // Creates the windows and the icon and runs the message loop; answers the exit code, or
  // 1 at once when the main window cannot be created.
  int run(HINSTANCE instance, int show_command);

 protected:
  TrayApp(WideString class_name, WideString title, int32_t client_width, int32_t client_height);

  static LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void show_tray_menu();

  void register_settings_class();
  void create_settings_controls(HWND settings);
  static LRESULT CALLBACK settings_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HINSTANCE instance = nullptr;
  HWND main_window = nullptr;
  HWND settings_window = nullptr;
  NOTIFYICONDATAW tray_icon{};
  WideString class_name;
  WideString settings_class_name;
  WideString title;
  int32_t client_width;
  int32_t client_height;
  float dpi_scale = 1.0f;

 private:
  void repaint(HWND window);
  void restore_main_window();
};

}  // namespace mockui
