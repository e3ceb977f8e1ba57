// GetCursorPos: the pointer's position as the driver knows it, or, while a notification
// icon's callback is handled, where the icon's host says the pointer is: the platform
// calls back with the pointer on the icon, and a display that only knows the pointer over
// the program's own windows would answer a stale place.
#include <windows.h>

#include "user/layer_driver.h"
#include "user/message_queue.h"

BOOL WINAPI GetCursorPos(LPPOINT lpPoint) {
  if (!lpPoint) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  win32::Driver* driver = win32::layer_driver();
  if (!driver) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (const std::optional<POINT>& at = win32::message_queue().pointer_at_icon) {
    *lpPoint = *at;
    return TRUE;
  }
  win32::ScreenPoint p = driver->cursor_position();
  *lpPoint = POINT{p.x, p.y};
  return TRUE;
}
