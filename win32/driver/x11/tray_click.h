// Turns the icon window's button presses into the platform's notions of a click and a
// double click. The tray host gives the icon raw presses only, so the second press of a
// double click has to be recognised here, from the two presses' server timestamps.
#pragma once

#include <cstdint>
#include <optional>

#include "driver/driver.h"

namespace win32 {

// The platform's default double-click time, and the size of the rectangle the second press
// must land in, centred on the first.
constexpr uint32_t tray_double_click_ms = 400;
constexpr int32_t tray_double_click_size = 4;

class TrayClickTracker {
 public:
  // What a press of `button` at `root` stands for, or nothing for a button the icon does
  // not answer. A left press that completes a double click is left_double instead of
  // left_down, and the press after it starts afresh.
  std::optional<TrayInput> press(MouseButton button, ScreenPoint root, uint32_t time_ms);
  std::optional<TrayInput> release(MouseButton button) const;
  void reset() { last_left_.reset(); }
  void set_double_click_ms(uint32_t ms) { double_click_ms_ = ms; }

 private:
  struct Press {
    ScreenPoint root;
    uint32_t time_ms;
  };
  std::optional<Press> last_left_;
  uint32_t double_click_ms_ = tray_double_click_ms;
};

}  // namespace win32
