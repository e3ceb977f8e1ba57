// The seat's keyboard: the compositor's keymap and modifier state through xkbcommon turn a
// key into the layer's Key and the character it types. The keymap is kept as the
// compositor sent it and compiled at the first key.
// Deliberately not: input methods, compose sequences or key repeat.
#pragma once

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>

namespace win32 {

class WaylandSeat;
struct WaylandXkbLibrary;

class WaylandKeyboard {
 public:
  WaylandKeyboard(wl_keyboard* keyboard, WaylandSeat& seat);
  ~WaylandKeyboard();
  WaylandKeyboard(const WaylandKeyboard&) = delete;
  WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;

 private:
  struct Modifiers {
    uint32_t depressed = 0, latched = 0, locked = 0, group = 0;
  };
  static void on_keymap(void* data, wl_keyboard* keyboard, uint32_t format, int32_t fd, uint32_t size);
  static void on_enter(void* data, wl_keyboard* keyboard, uint32_t serial, wl_surface* surface, wl_array* keys);
  static void on_leave(void* data, wl_keyboard* keyboard, uint32_t serial, wl_surface* surface);
  static void on_key(void* data, wl_keyboard* keyboard, uint32_t serial, uint32_t time, uint32_t key,
                     uint32_t state);
  static void on_modifiers(void* data, wl_keyboard* keyboard, uint32_t serial, uint32_t depressed,
                           uint32_t latched, uint32_t locked, uint32_t group);
  static void on_repeat_info(void*, wl_keyboard*, int32_t, int32_t) {}
  // Compiles the kept keymap; false when there is none or xkbcommon cannot be had.
  bool compile();
  void drop_keymap();

  wl_keyboard* keyboard_;
  WaylandSeat& seat_;
  int keymap_fd_ = -1;
  uint32_t keymap_size_ = 0;
  bool compile_tried_ = false;
  Modifiers modifiers_;
  const WaylandXkbLibrary* xkb_ = nullptr;
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
};

}  // namespace win32
