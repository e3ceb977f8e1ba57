// xkbcommon and the XKB protocol library, loaded at the first key. Until then the program
// maps neither, and a program that is only clicked never does.
#pragma once

// The XKB protocol header names a structure member `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace win32 {

#define W32_XKB_FUNCTIONS(X)                                                                           \
  X(xkb_x11_setup_xkb_extension) X(xkb_x11_get_core_keyboard_device_id) X(xkb_x11_keymap_new_from_device) \
  X(xkb_x11_state_new_from_device) X(xkb_context_new) X(xkb_context_unref) X(xkb_keymap_unref)           \
  X(xkb_state_unref) X(xkb_state_update_mask) X(xkb_state_key_get_one_sym) X(xkb_state_key_get_utf32)    \
  X(xcb_xkb_select_events)

struct XkbLibrary {
#define W32_XKB_POINTER(name) decltype(&::name) name = nullptr;
  W32_XKB_FUNCTIONS(W32_XKB_POINTER)
#undef W32_XKB_POINTER
};

// The loaded libraries, or null (with a line on stderr) when they cannot be loaded whole.
const XkbLibrary* xkb_library();

}  // namespace win32
