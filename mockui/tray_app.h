// The reusable tray-application framework: one main window, a notification-area icon with
// its menu, a settings window, and the message loop. A subclass paints the main window,
// answers its clicks and names the settings' check boxes.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "painter.h"

namespace mockui {

constexpr UINT WM_TRAYICON = WM_APP + 42;
constexpr UINT ID_TRAY_OPEN = 1001;
constexpr UINT ID_TRAY_SETTINGS = 1002;
constexpr UINT ID_TRAY_EXIT = 1003;
constexpr int ID_SETTINGS_OPTION_BASE = 2000;

class TrayApp {
 public:
  virtual ~TrayApp();

  virtual void paint(Painter& painter) = 0;
  virtual void on_click(int x, int y) = 0;
  virtual std::vector<std::u16string> settings_options() = 0;
  virtual void show_settings();

  int run(HINSTANCE instance, int show_command);

 protected:
  TrayApp(std::u16string class_name, std::u16string title, int32_t client_width, int32_t client_height);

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
  std::u16string class_name;
  std::u16string settings_class_name;
  std::u16string title;
  int32_t client_width;
  int32_t client_height;
  float dpi_scale = 1.0f;
};

}  // namespace mockui
