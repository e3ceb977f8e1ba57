// The demo application under the soak run: the real ScreenshotToolApp, with its main
// window's handle readable so that input can be aimed at it.
#pragma once

#include <windows.h>

#include "screenshot_tool_app.h"

namespace soak {

class SoakApp : public ScreenshotToolApp {
 public:
  HWND main() const { return main_window; }
  float scale() const { return dpi_scale; }
  int32_t delay() const { return delay_index; }
};

}  // namespace soak
