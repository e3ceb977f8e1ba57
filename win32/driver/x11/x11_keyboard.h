// Key events through xkbcommon: the server's keymap and modifier state, kept current from
// XKB events, turn a keycode into the layer's Key and the character it types.
// Deliberately not: input methods or compose sequences; the program types no text.
#pragma once

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

#include "driver/driver.h"

namespace win32 {

struct KeyTranslation {
  Key key = Key::other;
  char32_t text = 0;
};

// The layer's name for a keysym; Key::other for the keys it gives no meaning to.
Key key_for_keysym(xkb_keysym_t keysym);

class X11Keyboard {
 public:
  // Null, with a line on stderr, when the server lacks a usable XKB.
  static std::unique_ptr<X11Keyboard> create(xcb_connection_t* connection);
  ~X11Keyboard();
  X11Keyboard(const X11Keyboard&) = delete;
  X11Keyboard& operator=(const X11Keyboard&) = delete;

  // Answers true for the XKB extension's own events, which it consumes.
  bool handle_event(const xcb_generic_event_t* event);
  KeyTranslation translate(xcb_keycode_t keycode);

 private:
  X11Keyboard(xcb_connection_t* connection, uint8_t first_event, int32_t device);
  bool reload_keymap();

  xcb_connection_t* connection_;
  uint8_t first_event_;
  int32_t device_;
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  bool unreadable_ = false;
};

}  // namespace win32
