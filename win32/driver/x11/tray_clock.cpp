/*
 * Reads steady_clock, whose epoch is unspecified, so only the difference between two readings
 * means anything.
 */
#include <chrono>

#include "driver/x11/tray_clock.h"

namespace win32 {

uint64_t tray_now_ms() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace win32
