// xkbcommon for the Wayland keyboard, loaded at the first key: a program that is only
// clicked never maps it. The compositor hands over its keymap as text; nothing of X is
// needed to read it.
#pragma once

#include <xkbcommon/xkbcommon.h>

namespace win32 {

#define W32_WAYLAND_XKB_FUNCTIONS(X)                                                                      \
  X(xkb_context_new) X(xkb_context_unref) X(xkb_keymap_new_from_string) X(xkb_keymap_unref) X(xkb_state_new) \
  X(xkb_state_unref) X(xkb_state_update_mask) X(xkb_state_key_get_one_sym) X(xkb_state_key_get_utf32)

struct WaylandXkbLibrary {
#define W32_WAYLAND_XKB_POINTER(name) decltype(&::name) name = nullptr;
  W32_WAYLAND_XKB_FUNCTIONS(W32_WAYLAND_XKB_POINTER)
#undef W32_WAYLAND_XKB_POINTER
};

// The loaded library, or null (with a line on stderr) when it cannot be loaded whole.
const WaylandXkbLibrary* wayland_xkb_library();

}  // namespace win32
