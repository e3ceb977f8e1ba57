// The one path by which the layer calls a window procedure, so that the message log sees
// every delivery exactly as the procedure receives it.
#pragma once

#include <windows.h>

namespace win32 {

// Calls the procedure of a live window; answers 0 for a window that no longer exists.
// `posted` marks a message that came out of the queue through DispatchMessageW.
LRESULT call_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, bool posted = false);

// Sends a message from inside the layer (the platform's SendMessageW on this thread).
inline LRESULT send(HWND hwnd, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  return call_window_proc(hwnd, message, wparam, lparam, false);
}

void log_delivery(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, bool posted);

}  // namespace win32
