/*
 * Delivers a message to a window's procedure, logging it first, and answers 0 when there is no
 * procedure to call.
 */
#include "user/window_proc_call.h"

#include "user/user_state.h"

namespace win32 {

LRESULT call_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, bool posted) {
  Window* w = peek_window(hwnd);
  if (!w || !w->proc) return 0;
  WNDPROC proc = w->proc;
  log_delivery(hwnd, message, wparam, lparam, posted);
  return proc(hwnd, message, wparam, lparam);
}

}  // namespace win32
