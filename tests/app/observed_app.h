// The demo application with its state readable by tests. It changes no behaviour: after
// each click it only notes whether the click left the main window waiting for a repaint.
#pragma once

#include <windows.h>

#include <vector>

#include "screenshot_tool_app.h"

namespace app_test {

class ObservedApp : public ScreenshotToolApp {
 public:
  void on_click(int x, int y) override {
    ScreenshotToolApp::on_click(x, y);
    RECT update{};
    invalidated_after_click.push_back(GetUpdateRect(main_window, &update, FALSE) != FALSE);
  }

  using ScreenshotToolApp::capture_button_rect;
  using ScreenshotToolApp::delay_card_rect;
  using ScreenshotToolApp::delay_index;
  using ScreenshotToolApp::delay_labels;
  using ScreenshotToolApp::format_card_rect;
  using ScreenshotToolApp::format_index;
  using ScreenshotToolApp::format_labels;
  using ScreenshotToolApp::mode_card_rects;
  using ScreenshotToolApp::selected_mode;
  using ScreenshotToolApp::settings_button_rect;
  using ScreenshotToolApp::status_text;

  using TrayApp::class_name;
  using TrayApp::client_height;
  using TrayApp::client_width;
  using TrayApp::dpi_scale;
  using TrayApp::instance;
  using TrayApp::main_window;
  using TrayApp::settings_class_name;
  using TrayApp::settings_window;
  using TrayApp::title;
  using TrayApp::tray_icon;

  std::vector<bool> invalidated_after_click;
};

}  // namespace app_test
