#include "driver/x11/tray_click.h"

#include <cstdlib>

namespace win32 {

std::optional<TrayInput> TrayClickTracker::press(MouseButton button, ScreenPoint root, uint32_t time_ms) {
  if (button == MouseButton::right) {
    last_left_.reset();
    return TrayInput::right_down;
  }
  if (button != MouseButton::left) return std::nullopt;
  if (last_left_) {
    // Server time is a 32-bit millisecond counter that wraps after 49 days; the unsigned
    // difference stays right across the wrap.
    const uint32_t elapsed = time_ms - last_left_->time_ms;
    const bool near = std::abs(root.x - last_left_->root.x) <= tray_double_click_size / 2 &&
                      std::abs(root.y - last_left_->root.y) <= tray_double_click_size / 2;
    if (elapsed <= double_click_ms_ && near) {
      last_left_.reset();
      return TrayInput::left_double;
    }
  }
  last_left_ = Press{root, time_ms};
  return TrayInput::left_down;
}

std::optional<TrayInput> TrayClickTracker::release(MouseButton button) const {
  if (button == MouseButton::left) return TrayInput::left_up;
  if (button == MouseButton::right) return TrayInput::right_up;
  return std::nullopt;
}

}  // namespace win32
