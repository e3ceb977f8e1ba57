// The smallest tray application: it paints one colour, records what the framework hands it
// and names the check boxes it is told to. Tests read the framework's fields through it.
#pragma once

#include <windows.h>

#include <vector>

#include "tray_app.h"

namespace framework_test {

// Tests compare presented pixels with this colour to tell that a frame from paint() reached the
// window.
constexpr COLORREF PROBE_COLOUR = RGB(10, 120, 200);

struct ProbeOptions {
  mockui::WideString class_name = u"Probe.Tray";
  mockui::WideString title = u"Probe";
  int32_t client_width = 500;
  int32_t client_height = 650;
  mockui::WideStringList labels = {u"First option", u"Second option", u"Third option"};
};

class ProbeApp : public mockui::TrayApp {
 public:
  // The base class is built first and reads the other fields; the labels are moved out after that,
  // from the constructor's own copy of the options.
  explicit ProbeApp(ProbeOptions options = {})
      : TrayApp(options.class_name, options.title, options.client_width, options.client_height),
        labels_(std::move(options.labels)) {}

  // Fills whatever the DC's clip box covers, so the painted area follows the surface the framework
  // supplies. The brush is deleted at once, because tests compare GDI object counts around a
  // repaint.
  void paint(mockui::Painter& painter) override {
    ++paints;
    RECT clip{};
    GetClipBox(painter.dc, &clip);
    HBRUSH brush = CreateSolidBrush(PROBE_COLOUR);
    FillRect(painter.dc, &clip, brush);
    DeleteObject(brush);
  }

  void on_click(int x, int y) override { clicks.push_back({x, y}); }

  // Counts the requests, so a test can tell whether the settings window was built again, and notes
  // whether the main window was visible at that moment.
  mockui::WideStringList settings_options() override {
    ++settings_asked;
    main_visible_when_asked = IsWindowVisible(main_window) != FALSE;
    return labels_;
  }

  // These accessors make fields inherited from TrayApp readable from a test without changing them.
  HINSTANCE instance_field() const { return instance; }
  HWND main() const { return main_window; }
  HWND settings() const { return settings_window; }
  const NOTIFYICONDATAW& icon_record() const { return tray_icon; }
  const mockui::WideString& class_name_field() const { return class_name; }
  const mockui::WideString& settings_class_name_field() const { return settings_class_name; }
  const mockui::WideString& title_field() const { return title; }
  int32_t client_width_field() const { return client_width; }
  int32_t client_height_field() const { return client_height; }
  float scale() const { return dpi_scale; }

  int paints = 0;
  std::vector<POINT> clicks;
  int settings_asked = 0;
  bool main_visible_when_asked = false;

 private:
  mockui::WideStringList labels_;
};

}  // namespace framework_test
