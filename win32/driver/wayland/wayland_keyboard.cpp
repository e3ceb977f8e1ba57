/*
 * Translates key events through an xkbcommon state that is built late and passes the results to
 * the seat's listener. on_keymap stores the descriptor and on_modifiers the masks; the first
 * on_key runs compile, which joins the two, and later keymaps are compiled on arrival. While
 * state_ is null, keys still go out, but as Key::other with no text. Focus entries and key presses
 * also leave their serial in the seat, for requests such as a window move that must quote one.
 */
#include "driver/wayland/wayland_keyboard.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

#include "driver/wayland/wayland_seat.h"
#include "driver/wayland/wayland_xkb_library.h"
#include "driver/xkb/xkb_keys.h"

namespace win32 {
namespace {

// Wayland key codes are evdev's; xkbcommon numbers keys as X does, eight higher.
constexpr uint32_t evdev_to_xkb = 8;

}  // namespace

WaylandKeyboard::WaylandKeyboard(wl_keyboard* keyboard, WaylandSeat& seat) : keyboard_(keyboard), seat_(seat) {
  // libwayland keeps the pointer to this table rather than a copy, so it must outlive the proxy.
  static const wl_keyboard_listener listener = {on_keymap, on_enter,     on_leave,
                                                on_key,    on_modifiers, on_repeat_info};
  wl_keyboard_add_listener(keyboard_, &listener, this);
}

WaylandKeyboard::~WaylandKeyboard() {
  drop_keymap();
  if (xkb_ && context_) xkb_->xkb_context_unref(context_);
  // The release request exists only from a certain protocol version; on an older object, destroy
  // frees just the client's side.
  if (wl_keyboard_get_version(keyboard_) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
    wl_keyboard_release(keyboard_);
  else
    wl_keyboard_destroy(keyboard_);
}

void WaylandKeyboard::drop_keymap() {
  // With xkb_ null, no state or keymap was ever made; with it set, either may still be null, which
  // the unref calls accept.
  if (xkb_) {
    xkb_->xkb_state_unref(state_);
    xkb_->xkb_keymap_unref(keymap_);
  }
  state_ = nullptr;
  keymap_ = nullptr;
  if (keymap_fd_ >= 0) ::close(keymap_fd_);
  keymap_fd_ = -1;
}

void WaylandKeyboard::on_keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
  auto* self = static_cast<WaylandKeyboard*>(data);
  self->drop_keymap();
  // The descriptor belongs to the client even when the format is of no use, so it is closed here.
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
    ::close(fd);
    return;
  }
  self->keymap_fd_ = fd;
  self->keymap_size_ = size;
  // A keymap that replaces a compiled one is compiled at once: keys are being typed.
  if (self->compile_tried_) self->compile();
}

bool WaylandKeyboard::compile() {
  // Set before anything can fail, so a failed attempt is not repeated at every key; only a new
  // keymap tries again.
  compile_tried_ = true;
  if (keymap_fd_ < 0 || keymap_size_ == 0) return false;
  if (!xkb_) xkb_ = wayland_xkb_library();
  if (!xkb_) return false;
  if (!context_) context_ = xkb_->xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!context_) return false;
  // A compositor may hand out a sealed, read-only file, which only a private mapping maps.
  void* text = mmap(nullptr, keymap_size_, PROT_READ, MAP_PRIVATE, keymap_fd_, 0);
  if (text == MAP_FAILED) {
    std::fprintf(stderr, "vistrel: cannot read the compositor's keymap; keys will be ignored\n");
    return false;
  }
  // The text ends in a NUL within the given size.
  keymap_ = xkb_->xkb_keymap_new_from_string(context_, static_cast<const char*>(text), XKB_KEYMAP_FORMAT_TEXT_V1,
                                             XKB_KEYMAP_COMPILE_NO_FLAGS);
  munmap(text, keymap_size_);
  if (!keymap_) {
    std::fprintf(stderr, "vistrel: the compositor's keymap does not compile; keys will be ignored\n");
    return false;
  }
  state_ = xkb_->xkb_state_new(keymap_);
  if (!state_) return false;
  // A new state has no modifiers set. If Caps Lock was on before the first key, on_modifiers could
  // only store it, and without this call that key would come out in lower case.
  xkb_->xkb_state_update_mask(state_, modifiers_.depressed, modifiers_.latched, modifiers_.locked, 0, 0,
                              modifiers_.group);
  return true;
}

void WaylandKeyboard::on_enter(void* data, wl_keyboard*, uint32_t serial, wl_surface* surface, wl_array*) {
  auto* self = static_cast<WaylandKeyboard*>(data);
  self->seat_.input_serial_ = serial;
  // The surface is null when the client has already destroyed it.
  if (surface) self->seat_.listener_.keyboard_focus(surface, true);
}

void WaylandKeyboard::on_leave(void* data, wl_keyboard*, uint32_t, wl_surface* surface) {
  if (surface) static_cast<WaylandKeyboard*>(data)->seat_.listener_.keyboard_focus(surface, false);
}

void WaylandKeyboard::on_key(void* data, wl_keyboard*, uint32_t serial, uint32_t time, uint32_t key,
                             uint32_t state) {
  auto* self = static_cast<WaylandKeyboard*>(data);
  bool pressed = state == WL_KEYBOARD_KEY_STATE_PRESSED;
  if (pressed) self->seat_.input_serial_ = serial;
  if (!self->state_ && !self->compile_tried_) self->compile();
  Key k = Key::other;
  char32_t text = 0;
  if (self->state_) {
    // The A key, for example, is evdev 30 and becomes 38.
    xkb_keycode_t code = key + evdev_to_xkb;
    k = key_for_keysym(self->xkb_->xkb_state_key_get_one_sym(self->state_, code));
    text = self->xkb_->xkb_state_key_get_utf32(self->state_, code);
  }
  self->seat_.listener_.key(k, text, pressed, time);
}

void WaylandKeyboard::on_modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                                   uint32_t locked, uint32_t group) {
  auto* self = static_cast<WaylandKeyboard*>(data);
  self->modifiers_ = {depressed, latched, locked, group};
  if (self->state_) self->xkb_->xkb_state_update_mask(self->state_, depressed, latched, locked, 0, 0, group);
}

}  // namespace win32
