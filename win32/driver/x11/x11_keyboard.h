// Key events through xkbcommon: the server's keymap and modifier state, kept current from
// XKB events, turn a keycode into the layer's Key and the character it types.
// Deliberately not: input methods or compose sequences; the program types no text.
#pragma once

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

#include "driver/driver.h"

namespace win32 {

struct XkbLibrary;

struct KeyTranslation {
  Key key = Key::other;
  char32_t text = 0;
};

class X11Keyboard {
 public:
  // A keyboard that sets itself up at the first key; if that fails it says so on stderr
  // once and translates every key to Key::other.
  static std::unique_ptr<X11Keyboard> create(xcb_connection_t* connection);
  ~X11Keyboard();
  X11Keyboard(const X11Keyboard&) = delete;
  X11Keyboard& operator=(const X11Keyboard&) = delete;

  // Answers true for the XKB extension's own events, which it consumes.
  bool handle_event(const xcb_generic_event_t* event);
  KeyTranslation translate(xcb_keycode_t keycode);

 private:
  explicit X11Keyboard(xcb_connection_t* connection);
  bool start();
  bool reload_keymap();

  xcb_connection_t* connection_;
  const XkbLibrary* xkb_ = nullptr;
  bool tried_ = false;
  bool started_ = false;  // the XKB events are selected
  uint8_t first_event_ = 0;
  int32_t device_ = -1;
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
};

}  // namespace win32
