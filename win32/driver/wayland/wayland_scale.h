// The process's scale, in 120ths as Wayland's fractional scales are: 120 is 1, 180 is 1.5.
// The layer's pixels are device pixels; the compositor's units are logical ones.
#pragma once

#include <cmath>
#include <cstdint>

namespace win32 {

struct WaylandScale {
  int32_t per120 = 120;

  bool whole() const { return per120 % 120 == 0; }
  // The integer buffer scale of a whole scale.
  int32_t factor() const { return per120 / 120; }
  // The whole scale at or above this one (what a cursor theme is loaded at).
  int32_t ceiling() const { return (per120 + 119) / 120; }
  double value() const { return per120 / 120.0; }
  int dpi() const { return int((96 * int64_t(per120) + 60) / 120); }
  int32_t logical(int32_t pixels) const { return int32_t((int64_t(pixels) * 120 + per120 / 2) / per120); }
  int32_t device(int32_t logical_length) const { return int32_t((int64_t(logical_length) * per120 + 60) / 120); }
};

}  // namespace win32
