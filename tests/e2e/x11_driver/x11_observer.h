// A second X client for the driver tests: it looks at the driver's windows from outside,
// as a window manager or xprop would, and plays the part of other programs.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace win32::testing_x11 {

class Observer {
 public:
  Observer();
  ~Observer();
  Observer(const Observer&) = delete;
  Observer& operator=(const Observer&) = delete;

  bool ok() const { return connection_ != nullptr; }
  xcb_connection_t* connection() const { return connection_; }
  xcb_window_t root() const { return screen_->root; }
  xcb_atom_t atom(const char* name);

  // The property's bytes, or nothing when it is absent.
  std::optional<std::string> bytes(xcb_window_t window, const char* property);
  std::vector<uint32_t> cardinals(xcb_window_t window, const char* property);
  std::optional<uint32_t> wm_state(xcb_window_t window);
  bool in_client_list(xcb_window_t window);

  struct Geometry {
    int32_t x = 0, y = 0;  // the window's top-left on the root
    int32_t width = 0, height = 0;
  };
  Geometry geometry(xcb_window_t window);
  // The window's pixels as 0x00RRGGBB, row-major.
  std::vector<uint32_t> pixels(xcb_window_t window, int32_t x, int32_t y, int32_t width, int32_t height);

  void send_to_root(xcb_window_t window, const char* type, const uint32_t (&data)[5]);
  void send_delete_window(xcb_window_t window);
  void set_root_string(const char* property, const std::string& value);
  void delete_root_property(const char* property);
  // Answers the status of an attempt to grab the pointer, releasing it again on success.
  uint8_t try_grab_pointer();
  void flush() { xcb_flush(connection_); }

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
};

// Runs an xdotool command line (real XTEST input); answers whether it succeeded.
bool xdotool(const std::string& arguments);

}  // namespace win32::testing_x11
