// The demo screen of a screenshot tool: three capture modes, a delay and a format to step
// through, a capture button that only says it is a demo, and a settings window.
#pragma once

#include <windows.h>

#include <cstdint>

#include "painter.h"
#include "tray_app.h"

class ScreenshotToolApp : public mockui::TrayApp {
 public:
  ScreenshotToolApp();
  ~ScreenshotToolApp() override;

  void paint(mockui::Painter& painter) override;
  void on_click(int x, int y) override;
  mockui::WideStringList settings_options() override;

 protected:
  // The layout serves hit testing and drawing alike, in logical pixels; it never changes.
  const mockui::LogicalRect settings_button_rect{442, 24, 476, 58};
  const mockui::LogicalRect mode_card_rects[3]{
      {24, 111, 166, 166},
      {179, 111, 321, 166},
      {334, 111, 476, 166},
  };
  const mockui::LogicalRect delay_card_rect{24, 211, 238, 263};
  const mockui::LogicalRect format_card_rect{262, 211, 476, 263};
  const mockui::LogicalRect capture_button_rect{24, 291, 476, 353};

  // Each index stays within 0..2: paint uses them unchecked.
  int32_t selected_mode = 0;
  int32_t delay_index = 0;
  int32_t format_index = 0;
  mockui::WideString status_text;
  const WCHAR* delay_labels[3];
  const WCHAR* format_labels[3];

 private:
  void draw_option_card(mockui::Painter& painter, const mockui::LogicalRect& rect, const mockui::WideString& label,
                        const mockui::WideString& value, COLORREF value_colour, COLORREF label_colour);
  void draw_recent_item(mockui::Painter& painter, int top, const mockui::WideString& name,
                        const mockui::WideString& time, COLORREF thumbnail_colour, COLORREF name_colour,
                        COLORREF time_colour);
};
