// Another X client that sends the program's windows client messages it never asked for:
// unknown types, the window manager's and the tray's messages with out-of-range values,
// wrong formats and windows that do not exist. The program must ignore what it does not
// understand and keep running.
//
//   faults_client_message_sender MAIN_WINDOW ICON_WINDOW     (decimal or 0x... ids)
//
// Prints how many messages it sent; exits with 1 when it cannot reach the display.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct ConnectionCloser {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return value;
}

class Sender {
 public:
  Sender(xcb_connection_t* c, xcb_window_t root) : c_(c), root_(root) {}

  // One client message. `propagate_to_root` sends it as clients send requests to the
  // window manager (to the root, with the redirect masks) instead of to the window.
  void send(xcb_window_t window, xcb_atom_t type, uint8_t format, const uint32_t (&data)[5],
            bool propagate_to_root = false) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = format;
    e.window = window;
    e.type = type;
    std::memcpy(e.data.data32, data, sizeof(data));
    const xcb_window_t destination = propagate_to_root ? root_ : window;
    const uint32_t mask = propagate_to_root
                              ? XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY
                              : XCB_EVENT_MASK_NO_EVENT;
    xcb_send_event(c_, 0, destination, mask, reinterpret_cast<const char*>(&e));
    ++sent_;
  }

  int sent() const { return sent_; }

 private:
  xcb_connection_t* c_;
  xcb_window_t root_;
  int sent_ = 0;
};

// A window id that names nothing: the root's id space plus an offset no client uses.
constexpr xcb_window_t missing_window = 0x1FFFFFF;
constexpr uint32_t huge = 0xFFFFFFFFu;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s MAIN_WINDOW ICON_WINDOW\n", argv[0]);
    return 2;
  }
  const auto main_window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
  const auto icon_window = static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 0));
  int screen_number = 0;
  Connection connection(xcb_connect(nullptr, &screen_number));
  xcb_connection_t* c = connection.get();
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  Sender sender(c, screen->root);

  const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
  const xcb_atom_t delete_window = atom(c, "WM_DELETE_WINDOW");
  const xcb_atom_t ping = atom(c, "_NET_WM_PING");
  const xcb_atom_t wm_state = atom(c, "_NET_WM_STATE");
  const xcb_atom_t change_state = atom(c, "WM_CHANGE_STATE");
  const xcb_atom_t active = atom(c, "_NET_ACTIVE_WINDOW");
  const xcb_atom_t xembed = atom(c, "_XEMBED");
  const xcb_atom_t tray_opcode = atom(c, "_NET_SYSTEM_TRAY_OPCODE");
  const xcb_atom_t manager = atom(c, "MANAGER");
  const xcb_atom_t tray_selection = atom(c, ("_NET_SYSTEM_TRAY_S" + std::to_string(screen_number)).c_str());
  const xcb_atom_t unknown = atom(c, "VISTREL_FAULTS_UNKNOWN_MESSAGE");

  for (xcb_window_t window : {main_window, icon_window}) {
    // Protocols the program never announced, and the ones it did with wrong formats.
    sender.send(window, protocols, 32, {unknown, XCB_CURRENT_TIME, 0, 0, 0});
    sender.send(window, protocols, 32, {XCB_ATOM_NONE, huge, huge, huge, huge});
    sender.send(window, protocols, 32, {huge, 0, 0, 0, 0});
    sender.send(window, protocols, 8, {delete_window, 0, 0, 0, 0});
    sender.send(window, protocols, 16, {delete_window, 0, 0, 0, 0});
    sender.send(window, protocols, 32, {ping, XCB_CURRENT_TIME, missing_window, 0, 0});
    // Requests meant for the window manager, delivered to the window itself.
    sender.send(window, wm_state, 32, {huge, huge, huge, huge, huge});
    sender.send(window, change_state, 32, {huge, 0, 0, 0, 0});
    sender.send(window, active, 32, {huge, huge, missing_window, 0, 0});
    // XEmbed and the tray's opcodes with values out of their ranges and embedders that
    // do not exist.
    for (uint32_t opcode : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 10u, 11u, 12u, 13u, 14u, 15u, 99u, huge})
      sender.send(window, xembed, 32, {XCB_CURRENT_TIME, opcode, huge, missing_window, huge});
    for (uint32_t opcode : {0u, 1u, 2u, 99u, huge})
      sender.send(window, tray_opcode, 32, {XCB_CURRENT_TIME, opcode, missing_window, huge, huge});
    // Types that name no atom at all, and one that names an atom nobody uses.
    for (xcb_atom_t type : {xcb_atom_t(XCB_ATOM_NONE), xcb_atom_t(huge), xcb_atom_t(0x7FFFFFF0), unknown})
      for (uint8_t format : {uint8_t(0), uint8_t(8), uint8_t(16), uint8_t(32), uint8_t(77)})
        sender.send(window, type, format, {huge, huge, huge, huge, huge});
  }
  // A tray manager's announcement that names a window that does not exist, and one for
  // another screen's selection.
  sender.send(screen->root, manager, 32, {XCB_CURRENT_TIME, tray_selection, missing_window, 0, 0}, true);
  sender.send(screen->root, manager, 32, {XCB_CURRENT_TIME, atom(c, "_NET_SYSTEM_TRAY_S9"), missing_window, 0, 0},
              true);
  sender.send(screen->root, manager, 32, {XCB_CURRENT_TIME, huge, huge, huge, huge}, true);
  // A burst of the unknown message, as a misbehaving client might send.
  for (int i = 0; i < 2000; ++i) sender.send(main_window, unknown, 32, {uint32_t(i), huge, 0, 0, 0});

  xcb_flush(c);
  // A round trip, so that everything has reached the server before the sender leaves.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  std::printf("%d client messages sent\n", sender.sent());
  return 0;
}
