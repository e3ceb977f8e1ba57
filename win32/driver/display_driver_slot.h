// What the layer needs to know about the process's driver slot beyond driver.h: whether a
// driver is open without opening one, and a count that changes whenever the driver is
// replaced, so the layer attaches its input sink to each new driver exactly once.
#pragma once

#include <cstdint>

#include "driver/driver.h"

namespace win32 {

Driver* opened_display_driver();
uint64_t display_driver_generation();

}  // namespace win32
