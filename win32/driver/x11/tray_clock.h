// The clock the X11 tray's own delays (tooltips, double clicks) are measured with.
#pragma once

#include <cstdint>

namespace win32 {

// Milliseconds of a monotonic clock.
uint64_t tray_now_ms();

}  // namespace win32
