// A top-level window's icon, as the window manager shows it in the frame and the task list:
// the icons WM_SETICON gave the window, else its class's, else the stock application icon,
// which the platform shows for a window whose class has none.
#pragma once

#include <windows.h>

namespace win32 {

// Hands the window's icon to the driver at the sizes the stock icon comes in: the small
// icon at 16 pixels, the large one at 32 and 48.
void present_window_icon(HWND hwnd);
// DefWindowProcW's WM_SETICON and WM_GETICON.
LRESULT set_window_icon(HWND hwnd, WPARAM which, HICON icon);
LRESULT window_icon(HWND hwnd, WPARAM which);

}  // namespace win32
