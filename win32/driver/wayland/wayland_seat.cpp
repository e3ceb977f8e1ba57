/*
 * Binds a wl_seat and turns its pointer events into calls on the WaylandSeatListener. The
 * capabilities event governs lifetimes: the pointer with its cursor, and the keyboard object, are
 * made when announced and dropped when withdrawn. The static handlers receive the WaylandSeat as
 * their data, convert coordinates and button codes, and forward them. Entries and presses also
 * leave their serial behind for input_serial.
 */
#include "driver/wayland/wayland_seat.h"

#include <linux/input-event-codes.h>

#include "driver/wayland/wayland_cursor.h"
#include "driver/wayland/wayland_keyboard.h"

namespace win32 {
namespace {

// The highest version bound. The constructor takes the lower of this and the announced one, since
// binding above what the registry offers is a protocol error.
constexpr uint32_t seat_version = 5;

}  // namespace

WaylandSeat::WaylandSeat(wl_registry* registry, uint32_t name, uint32_t version, wl_compositor* compositor,
                         wl_shm* shm, int32_t scale, WaylandSeatListener& listener)
    : listener_(listener),
      seat_(static_cast<wl_seat*>(
          wl_registry_bind(registry, name, &wl_seat_interface, version < seat_version ? version : seat_version))),
      compositor_(compositor),
      shm_(shm),
      scale_(scale) {
  static const wl_seat_listener seat_listener = {on_capabilities, on_name};
  // Capabilities come as an event, so there is no pointer or keyboard until events are dispatched
  // after this.
  wl_seat_add_listener(seat_, &seat_listener, this);
}

WaylandSeat::~WaylandSeat() {
  // The keyboard and the pointer were obtained from the seat, so both go before it.
  keyboard_.reset();
  release_pointer();
  if (wl_seat_get_version(seat_) >= WL_SEAT_RELEASE_SINCE_VERSION)
    wl_seat_release(seat_);
  else
    wl_seat_destroy(seat_);
}

void WaylandSeat::release_pointer() {
  cursor_.reset();
  if (!pointer_) return;
  if (wl_pointer_get_version(pointer_) >= WL_POINTER_RELEASE_SINCE_VERSION)
    wl_pointer_release(pointer_);
  else
    wl_pointer_destroy(pointer_);
  // Null marks the pointer as absent: a second call stops early, and on_capabilities can make a
  // new one if the capability returns.
  pointer_ = nullptr;
}

void WaylandSeat::on_capabilities(void* data, wl_seat* seat, uint32_t capabilities) {
  auto* self = static_cast<WaylandSeat*>(data);
  bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
  bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
  // Each event carries the full set of capabilities, not a change, so it is compared with what
  // exists; a repeated event makes nothing twice.
  if (pointer && !self->pointer_) {
    static const wl_pointer_listener pointer_listener = {on_enter,       on_leave,     on_motion,
                                                         on_button,      on_axis,      on_frame,
                                                         on_axis_source, on_axis_stop, on_axis_discrete,
                                                         on_axis_value120};
    self->pointer_ = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(self->pointer_, &pointer_listener, self);
    self->cursor_ = std::make_unique<WaylandCursor>(self->compositor_, self->shm_, self->scale_);
  } else if (!pointer && self->pointer_) {
    self->release_pointer();
  }
  if (keyboard && !self->keyboard_)
    self->keyboard_ = std::make_unique<WaylandKeyboard>(wl_seat_get_keyboard(seat), *self);
  else if (!keyboard && self->keyboard_)
    self->keyboard_.reset();
}

void WaylandSeat::on_name(void*, wl_seat*, const char*) {}

void WaylandSeat::on_enter(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t x,
                           wl_fixed_t y) {
  auto* self = static_cast<WaylandSeat*>(data);
  self->input_serial_ = serial;
  // Without a cursor image of its own the pointer over the window would keep whatever
  // shape it had outside, or none at all.
  if (self->cursor_) self->cursor_->show(pointer, serial);
  // A surface just destroyed can still be named by an event in flight.
  if (surface) self->listener_.pointer_enter(surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
}

void WaylandSeat::on_leave(void* data, wl_pointer*, uint32_t, wl_surface* surface) {
  if (surface) static_cast<WaylandSeat*>(data)->listener_.pointer_leave(surface);
}

void WaylandSeat::on_motion(void* data, wl_pointer*, uint32_t time, wl_fixed_t x, wl_fixed_t y) {
  // wl_fixed_t has 8 fractional bits, so a raw 384 becomes 1.5.
  static_cast<WaylandSeat*>(data)->listener_.pointer_motion(wl_fixed_to_double(x), wl_fixed_to_double(y), time);
}

void WaylandSeat::on_button(void* data, wl_pointer*, uint32_t serial, uint32_t time, uint32_t button,
                            uint32_t state) {
  auto* self = static_cast<WaylandSeat*>(data);
  MouseButton which;
  // Any other button returns before the serial is stored, so input_serial still names the earlier
  // press or entry.
  switch (button) {
    case BTN_LEFT:
      which = MouseButton::left;
      break;
    case BTN_RIGHT:
      which = MouseButton::right;
      break;
    case BTN_MIDDLE:
      which = MouseButton::middle;
      break;
    default:
      return;  // extra buttons mean nothing to the layer
  }
  bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
  // A release keeps the stored serial as it was, because an interactive move has to name the press
  // that began it.
  if (pressed) self->input_serial_ = serial;
  self->listener_.pointer_button(which, pressed, time);
}

}  // namespace win32
