/*
 * Keeps one flag for the whole process and asks the driver for its DPI on each call, falling back
 * to 96 without a driver.
 */
#include "gdi/process_dpi.h"

#include <cstdint>

#include "driver/driver.h"

namespace win32 {
namespace {
bool dpi_aware = false;
}  // namespace

bool process_dpi_aware() { return dpi_aware; }

void set_process_dpi_aware() { dpi_aware = true; }

void reset_dpi_awareness() { dpi_aware = false; }

int effective_dpi() {
  if (!dpi_aware) return 96;
  Driver* driver = display_driver();
  return driver ? driver->dpi() : 96;
}

int scale_for_dpi(int value_at_96) {
  int dpi = effective_dpi();
  int64_t scaled = int64_t(value_at_96) * dpi;
  // Division truncates toward zero, so half of 96 is added away from it: 10 at 120 DPI gives 1248
  // / 96 = 13, and -10 gives -13.
  return int((scaled >= 0 ? scaled + 48 : scaled - 48) / 96);
}

}  // namespace win32
