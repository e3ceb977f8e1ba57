/*
 * Folds xkbcommon keysyms into the layer's Key values with a single stateless switch, so keypad
 * and left or right variants come out as one key and unlisted keysyms become Key::other.
 */
#include "driver/xkb/xkb_keys.h"

namespace win32 {

Key key_for_keysym(xkb_keysym_t keysym) {
  switch (keysym) {
    case XKB_KEY_space:
    case XKB_KEY_KP_Space:
      return Key::space;
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter:
      return Key::enter;
    case XKB_KEY_Escape:
      return Key::escape;
    case XKB_KEY_Tab:
    // Shift with Tab usually arrives as this keysym, so without it backward tabbing would fall to
    // Key::other.
    case XKB_KEY_ISO_Left_Tab:
    case XKB_KEY_KP_Tab:
      return Key::tab;
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up:
      return Key::up;
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down:
      return Key::down;
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left:
      return Key::left;
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right:
      return Key::right;
    case XKB_KEY_Menu:
      return Key::menu;
    case XKB_KEY_F4:
      return Key::f4;
    case XKB_KEY_F10:
      return Key::f10;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
    // Common layouts yield Meta for Alt pressed with Shift.
    case XKB_KEY_Meta_L:
    case XKB_KEY_Meta_R:
      return Key::alt;
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R:
      return Key::shift;
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R:
      return Key::control;
    default:
      return Key::other;
  }
}

}  // namespace win32
