// GetCursorPos: the pointer's position as the driver knows it.
#include <windows.h>

#include "user/layer_driver.h"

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
  win32::ScreenPoint p = driver->cursor_position();
  *lpPoint = POINT{p.x, p.y};
  return TRUE;
}
