#include <windows.h>

#include "screenshot_tool_app.h"

// The application object lives here, on the stack, so that it outlives every window that
// keeps its address; it is destroyed only after run has returned.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
  ScreenshotToolApp app;
  return app.run(instance, show_command);
}
