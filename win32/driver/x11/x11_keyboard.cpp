#include "driver/x11/x11_keyboard.h"

#include "driver/x11/xkb_library.h"
#include "driver/xkb/xkb_keys.h"

#include <cstdio>

namespace win32 {

std::unique_ptr<X11Keyboard> X11Keyboard::create(xcb_connection_t* connection) {
  return std::unique_ptr<X11Keyboard>(new X11Keyboard(connection));
}

X11Keyboard::X11Keyboard(xcb_connection_t* connection) : connection_(connection) {}

X11Keyboard::~X11Keyboard() {
  if (!xkb_) return;
  xkb_->xkb_state_unref(state_);
  xkb_->xkb_keymap_unref(keymap_);
  xkb_->xkb_context_unref(context_);
}

bool X11Keyboard::start() {
  xkb_ = xkb_library();
  if (!xkb_) return false;
  if (!xkb_->xkb_x11_setup_xkb_extension(connection_, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                         XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &first_event_,
                                         nullptr)) {
    std::fprintf(stderr, "vistrel: the X server has no usable XKB extension; keys will be ignored\n");
    return false;
  }
  device_ = xkb_->xkb_x11_get_core_keyboard_device_id(connection_);
  if (device_ < 0) {
    std::fprintf(stderr, "vistrel: the X server reports no core keyboard; keys will be ignored\n");
    return false;
  }
  // From here the keymap and the modifier state follow the server's, so the state never
  // drifts when a key is pressed while another window has the focus.
  constexpr uint16_t events =
      XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
  constexpr uint16_t map_parts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                 XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                                 XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                 XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
  // Selecting all details of these events is what lets the details argument be null.
  xkb_->xcb_xkb_select_events(connection_, uint16_t(device_), events, 0, events, map_parts, map_parts, nullptr);
  started_ = true;
  if (!reload_keymap()) {
    std::fprintf(stderr, "vistrel: cannot read the X server's keymap; keys will be ignored\n");
    return false;
  }
  return true;
}

bool X11Keyboard::reload_keymap() {
  if (!context_) context_ = xkb_->xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!context_) return false;
  xkb_keymap* keymap =
      xkb_->xkb_x11_keymap_new_from_device(context_, connection_, device_, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!keymap) return false;
  xkb_state* state = xkb_->xkb_x11_state_new_from_device(keymap, connection_, device_);
  if (!state) {
    xkb_->xkb_keymap_unref(keymap);
    return false;
  }
  xkb_->xkb_state_unref(state_);
  xkb_->xkb_keymap_unref(keymap_);
  keymap_ = keymap;
  state_ = state;
  return true;
}

bool X11Keyboard::handle_event(const xcb_generic_event_t* event) {
  if (!started_ || (event->response_type & 0x7F) != first_event_) return false;
  // Every XKB event shares one core event code and names its kind in the second byte.
  struct XkbAny {
    uint8_t response_type;
    uint8_t xkb_type;
    uint16_t sequence;
    xcb_timestamp_t time;
    uint8_t device_id;
  };
  const auto* any = reinterpret_cast<const XkbAny*>(event);
  if (any->device_id != device_) return true;
  switch (any->xkb_type) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY: {
      const auto* nk = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t*>(event);
      if (state_ && (nk->changed & XCB_XKB_NKN_DETAIL_KEYCODES)) reload_keymap();
      break;
    }
    case XCB_XKB_MAP_NOTIFY:
      if (state_) reload_keymap();
      break;
    case XCB_XKB_STATE_NOTIFY: {
      // Without a keymap yet there is no state to keep: it is read whole when the map is.
      if (!state_) break;
      const auto* s = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
      xkb_->xkb_state_update_mask(state_, s->baseMods, s->latchedMods, s->lockedMods, xkb_layout_index_t(s->baseGroup),
                            xkb_layout_index_t(s->latchedGroup), s->lockedGroup);
      break;
    }
    default:
      break;
  }
  return true;
}

KeyTranslation X11Keyboard::translate(xcb_keycode_t keycode) {
  KeyTranslation t;
  // The keyboard is set up at the first key: a program that is only clicked never loads
  // the libraries nor pays for the dozens of round trips that reading the keymap takes.
  if (!tried_) {
    tried_ = true;
    start();
  }
  if (!state_) return t;
  xkb_keysym_t sym = xkb_->xkb_state_key_get_one_sym(state_, keycode);
  t.key = key_for_keysym(sym);
  t.text = xkb_->xkb_state_key_get_utf32(state_, keycode);
  return t;
}

}  // namespace win32
