// The demo application as the fuzzer sees it: the real ScreenshotToolApp, with read access
// to the state that the invariants are about. It changes no behaviour.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include "screenshot_tool_app.h"

namespace fuzz {

class FuzzApp : public ScreenshotToolApp {
 public:
  int32_t mode() const { return selected_mode; }
  int32_t delay() const { return delay_index; }
  int32_t format() const { return format_index; }
  const mockui::WideString& status() const { return status_text; }
  const WCHAR* delay_label(int i) const { return delay_labels[i]; }
  const WCHAR* format_label(int i) const { return format_labels[i]; }
  HWND main() const { return main_window; }
  HWND settings() const { return settings_window; }
  const NOTIFYICONDATAW& icon() const { return tray_icon; }
  float scale() const { return dpi_scale; }

  // The seven clickable elements, in on_click's order of testing: three mode cards, Delay,
  // Format, the capture button, the settings button.
  static constexpr int element_count = 7;
  const mockui::LogicalRect& element(int i) const {
    switch (i) {
      case 0:
      case 1:
      case 2:
        return mode_card_rects[i];
      case 3:
        return delay_card_rect;
      case 4:
        return format_card_rect;
      case 5:
        return capture_button_rect;
      default:
        return settings_button_rect;
    }
  }
};

}  // namespace fuzz
