#include "app_session.h"

#include "screenshot_tool_app.h"
#include "tray_app.h"
#include "win32/testing.h"

namespace bench {
namespace {

// Opens the framework's main window and scale to the benchmarks, which drive it from the
// outside the way the window manager and the user do.
class ObservedApp : public ScreenshotToolApp {
 public:
  RunningApp running() const { return {main_window, dpi_scale}; }
};

}  // namespace

int run_demo_screen(int dpi, const std::function<void(const RunningApp&)>& work) {
  win32::testing::use_headless(1920, 1080, dpi);
  int exit_code = -1;
  {
    ObservedApp app;
    bool worked = false;
    win32::testing::on_idle([&] {
      if (worked) return false;
      worked = true;
      work(app.running());
      PostMessageW(app.running().window, WM_COMMAND, mockui::ID_TRAY_EXIT, 0);
      return true;
    });
    exit_code = app.run(GetModuleHandleW(nullptr), SW_SHOWNORMAL);
    win32::testing::on_idle(nullptr);
  }
  win32::testing::reset_layer();
  return exit_code;
}

POINT device_centre(const RunningApp& app, int left, int top, int right, int bottom) {
  return {static_cast<LONG>(static_cast<float>(left + right) / 2.0f * app.scale),
          static_cast<LONG>(static_cast<float>(top + bottom) / 2.0f * app.scale)};
}

uint64_t presents_of(HWND window) {
  const auto surface = win32::testing::surface_of(window);
  return surface ? surface->presents : 0;
}

}  // namespace bench
