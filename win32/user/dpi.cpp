#include "user/dpi.h"

#include <windows.h>

#include "driver/driver.h"
#include "user/user_state.h"

namespace win32 {

bool process_dpi_aware() { return user_state().dpi_aware; }

void reset_dpi_awareness() { user_state().dpi_aware = false; }

int effective_dpi() {
  if (!process_dpi_aware()) return 96;
  Driver* driver = display_driver();
  return driver ? driver->dpi() : 96;
}

int scale_for_dpi(int value_at_96) {
  int dpi = effective_dpi();
  int64_t scaled = int64_t(value_at_96) * dpi;
  return int((scaled >= 0 ? scaled + 48 : scaled - 48) / 96);
}

}  // namespace win32

BOOL WINAPI SetProcessDPIAware(void) {
  win32::user_state().dpi_aware = true;
  return TRUE;
}
