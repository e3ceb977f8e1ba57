/*
 * Opens its own connection to the X server and turns xcb's asynchronous requests into plain calls.
 * The reading methods send a request, wait for its reply and answer a fallback value when none
 * comes. Sending an event brings no reply, so those methods flush instead, while the root property
 * writers wait for an unrelated reply. Connecting can fail, so ok() has to be checked before the
 * other methods are used.
 */
#include "x11_driver/x11_observer.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace win32::testing_x11 {
namespace {

// xcb allocates replies with malloc, so they must be released with free, not delete.
struct Free {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

}  // namespace

Observer::Observer() {
  int screen = 0;
  connection_ = xcb_connect(nullptr, &screen);
  // xcb_connect returns an object even on failure, and that too must be disconnected. The null
  // connection_ then makes ok() false; screen_ stays null, so root() may not be called.
  if (xcb_connection_has_error(connection_)) {
    xcb_disconnect(connection_);
    connection_ = nullptr;
    return;
  }
  screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
}

Observer::~Observer() {
  if (connection_) xcb_disconnect(connection_);
}

// Creates the atom if the server does not know the name yet, so NONE means that the request
// failed.
xcb_atom_t Observer::atom(const char* name) {
  Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr));
  return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::optional<std::string> Observer::bytes(xcb_window_t window, const char* property) {
  // The length is in 4-byte units: 1 << 16 reads at most 256 KiB.
  Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
      nullptr));
  // An absent property still gets a reply, with type None; a present but empty one gives an empty
  // string.
  if (!r || r->type == XCB_ATOM_NONE) return std::nullopt;
  return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                     size_t(xcb_get_property_value_length(r.get())));
}

std::vector<uint32_t> Observer::cardinals(xcb_window_t window, const char* property) {
  std::vector<uint32_t> out;
  Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
      nullptr));
  if (!r || r->format != 32) return out;
  const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
  // The value length is in bytes, so 8 bytes make two values.
  out.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
  return out;
}

std::optional<uint32_t> Observer::wm_state(xcb_window_t window) {
  auto v = cardinals(window, "WM_STATE");
  if (v.empty()) return std::nullopt;
  return v[0];
}

bool Observer::in_client_list(xcb_window_t window) {
  for (uint32_t w : cardinals(root(), "_NET_CLIENT_LIST"))
    if (w == window) return true;
  return false;
}

// GetGeometry's own x and y are relative to the parent, which may be a window manager's frame, so
// the position comes from translating the window's origin to the root. A failed request leaves its
// fields at zero.
Observer::Geometry Observer::geometry(xcb_window_t window) {
  Geometry g;
  Reply<xcb_get_geometry_reply_t> geo(
      xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
  Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
      connection_, xcb_translate_coordinates(connection_, window, root(), 0, 0), nullptr));
  if (geo) {
    g.width = geo->width;
    g.height = geo->height;
  }
  if (at) {
    g.x = at->dst_x;
    g.y = at->dst_y;
  }
  return g;
}

std::vector<uint32_t> Observer::pixels(xcb_window_t window, int32_t x, int32_t y, int32_t width, int32_t height) {
  std::vector<uint32_t> out;
  Reply<xcb_get_image_reply_t> r(xcb_get_image_reply(
      connection_,
      xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(x), int16_t(y), uint16_t(width),
                    uint16_t(height), ~0u),
      nullptr));
  if (!r) return out;
  const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(r.get()));
  // Counts on 32 bits per pixel, where rows have no padding between them.
  out.assign(data, data + size_t(width) * size_t(height));
  // The top byte is not part of the colour and may hold anything, so it is cleared for
  // comparisons.
  for (uint32_t& p : out) p &= 0xFFFFFF;
  return out;
}

void Observer::send_to_root(xcb_window_t window, const char* type, const uint32_t (&data)[5]) {
  xcb_client_message_event_t e{};
  e.response_type = XCB_CLIENT_MESSAGE;
  e.format = 32;
  e.window = window;
  e.type = atom(type);
  for (int i = 0; i < 5; ++i) e.data.data32[i] = data[i];
  // The window manager listens on the root with these masks; e.window tells it which window is
  // meant.
  xcb_send_event(connection_, 0, root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&e));
  xcb_flush(connection_);
}

void Observer::send_delete_window(xcb_window_t window) {
  xcb_client_message_event_t e{};
  e.response_type = XCB_CLIENT_MESSAGE;
  e.format = 32;
  e.window = window;
  e.type = atom("WM_PROTOCOLS");
  e.data.data32[0] = atom("WM_DELETE_WINDOW");
  e.data.data32[1] = XCB_CURRENT_TIME;
  // With an empty event mask the server delivers the event to the client that created the window.
  xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
  xcb_flush(connection_);
}

void Observer::set_root_string(const char* property, const std::string& value) {
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root(), atom(property), XCB_ATOM_STRING, 8,
                      uint32_t(value.size()), value.data());
  // The server handles a connection's requests in order, so once this reply arrives the property
  // has changed.
  Reply<xcb_get_input_focus_reply_t> sync(
      xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

void Observer::delete_root_property(const char* property) {
  xcb_delete_property(connection_, root(), atom(property));
  Reply<xcb_get_input_focus_reply_t> sync(
      xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

uint8_t Observer::try_grab_pointer() {
  Reply<xcb_grab_pointer_reply_t> r(xcb_grab_pointer_reply(
      connection_,
      xcb_grab_pointer(connection_, 0, root(), XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                       XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
      nullptr));
  // 0xFF lies outside the protocol's grab statuses, so it cannot be mistaken for one.
  if (!r) return 0xFF;
  if (r->status == XCB_GRAB_STATUS_SUCCESS) xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
  xcb_flush(connection_);
  return r->status;
}

// The line goes through the shell, so arguments need shell quoting; the call blocks until the
// command ends.
bool xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()) == 0; }

}  // namespace win32::testing_x11
