// Runs the real program (the demo screen on the framework, on the headless screen) and
// hands its main window to a piece of work once the message loop first waits for input;
// the program then ends through the tray menu's "Exit" command as it would for a user.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

namespace bench {

struct RunningApp {
  HWND window = nullptr;
  float scale = 1.0f;
};

// Answers the program's exit code (0 when it ended through "Exit").
int run_demo_screen(int dpi, const std::function<void(const RunningApp&)>& work);

// A point of a logical rectangle's interior in the window's device pixels, as the user
// would click it.
POINT device_centre(const RunningApp& app, int left, int top, int right, int bottom);

// How many frames the headless screen has received for a window.
uint64_t presents_of(HWND window);

}  // namespace bench
