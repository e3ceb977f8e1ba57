// The seat: its pointer and keyboard as the compositor adds and removes them, turned into
// plain calls on the driver. Points are surface-local and logical (the compositor's units);
// the driver knows its surfaces and their scale and makes screen pixels of them.
// Deliberately not: touch, tablets, scrolling, or key repeat (the layer gives meaning
// only to single presses).
#pragma once

#include <wayland-client.h>

#include <memory>

#include "driver/driver.h"

namespace win32 {

class WaylandCursor;
class WaylandKeyboard;

class WaylandSeatListener {
 public:
  virtual ~WaylandSeatListener() = default;
  virtual void pointer_enter(wl_surface* surface, double x, double y) = 0;
  virtual void pointer_leave(wl_surface* surface) = 0;
  virtual void pointer_motion(double x, double y, uint32_t time_ms) = 0;
  virtual void pointer_button(MouseButton button, bool pressed, uint32_t time_ms) = 0;
  virtual void keyboard_focus(wl_surface* surface, bool entered) = 0;
  virtual void key(Key key, char32_t text, bool pressed, uint32_t time_ms) = 0;
};

class WaylandSeat {
 public:
  WaylandSeat(wl_registry* registry, uint32_t name, uint32_t version, wl_compositor* compositor, wl_shm* shm,
              int32_t scale, WaylandSeatListener& listener);
  ~WaylandSeat();
  WaylandSeat(const WaylandSeat&) = delete;
  WaylandSeat& operator=(const WaylandSeat&) = delete;

  wl_seat* seat() const { return seat_; }
  // The serial of the user's latest press or entry, which the compositor asks for before it
  // lets a client move a window or take the focus; 0 before any.
  uint32_t input_serial() const { return input_serial_; }

 private:
  static void on_capabilities(void* data, wl_seat* seat, uint32_t capabilities);
  static void on_name(void* data, wl_seat* seat, const char* name);
  static void on_enter(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t x,
                       wl_fixed_t y);
  static void on_leave(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface);
  static void on_motion(void* data, wl_pointer* pointer, uint32_t time, wl_fixed_t x, wl_fixed_t y);
  static void on_button(void* data, wl_pointer* pointer, uint32_t serial, uint32_t time, uint32_t button,
                        uint32_t state);
  static void on_axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
  static void on_frame(void*, wl_pointer*) {}
  static void on_axis_source(void*, wl_pointer*, uint32_t) {}
  static void on_axis_stop(void*, wl_pointer*, uint32_t, uint32_t) {}
  static void on_axis_discrete(void*, wl_pointer*, uint32_t, int32_t) {}
  static void on_axis_value120(void*, wl_pointer*, uint32_t, int32_t) {}
  void release_pointer();

  WaylandSeatListener& listener_;
  wl_seat* seat_;
  wl_pointer* pointer_ = nullptr;
  std::unique_ptr<WaylandCursor> cursor_;
  std::unique_ptr<WaylandKeyboard> keyboard_;
  wl_compositor* compositor_;
  wl_shm* shm_;
  int32_t scale_;
  uint32_t input_serial_ = 0;

  friend class WaylandKeyboard;
};

}  // namespace win32
