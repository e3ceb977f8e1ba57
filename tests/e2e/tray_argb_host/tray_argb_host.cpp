// A minimal XEmbed system tray for the notification-area tests, standing in for the
// compositing trays that ask their icons for an ARGB visual: it owns the tray selection of
// screen 0 (taking it over from a running tray), announces itself with MANAGER, names a
// 32-bit visual in _NET_SYSTEM_TRAY_VISUAL, and docks icons into a panel of that depth at
// 24x24. It prints what happens on stdout:
//   ready 0xPANEL visual 0xV
//   docked 0xICON depth D visual 0xV
//   undocked 0xICON
//   replaced                          (another tray took the selection; this one stays)
// and answers "pixel X Y" on stdin with "pixel AARRGGBB", read back from the newest icon.
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Replies and events come from xcb as malloc'd memory owned by the caller, so both are released
// with std::free. The unique_ptr skips its deleter on null, so a failed reply needs no special
// handling.
struct Free {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

// Blocks for one round trip. The 0 asks the server to create the atom if nobody has interned it
// yet; a failed request yields XCB_ATOM_NONE.
xcb_atom_t intern(xcb_connection_t* c, const char* name) {
  Reply<xcb_intern_atom_reply_t> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// printf ignores surplus arguments, so a format may use none, some or all of the three values. The
// flush matters when stdout is a pipe: buffered lines would leave a waiting reader stuck.
void say(const char* format, unsigned a = 0, unsigned b = 0, unsigned d = 0) {
  std::printf(format, a, b, d);
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

int main() {
  int screen_number = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "tray_argb_host: cannot open the display\n");
    xcb_disconnect(c);
    return 1;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

  // Zero is no valid visual id, so it doubles as "not found yet". The outer loop stops once it is
  // set and the break leaves the inner one, which keeps the first TrueColor visual of depth 32.
  xcb_visualid_t visual = 0;
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem && !visual; xcb_depth_next(&d))
    if (d.data->depth == 32)
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
        if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) {
          visual = v.data->visual_id;
          break;
        }
  if (!visual) {
    std::fprintf(stderr, "tray_argb_host: the server has no 32-bit TrueColor visual\n");
    xcb_disconnect(c);
    return 1;
  }

  const std::string selection_name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen_number);
  const xcb_atom_t selection = intern(c, selection_name.c_str());
  const xcb_atom_t opcode = intern(c, "_NET_SYSTEM_TRAY_OPCODE");
  const xcb_atom_t visual_atom = intern(c, "_NET_SYSTEM_TRAY_VISUAL");
  const xcb_atom_t manager = intern(c, "MANAGER");

  // A window whose visual differs from its parent's cannot inherit the parent's colormap or
  // border. Without its own colormap and border pixel the server would refuse the panel with
  // BadMatch.
  const xcb_colormap_t colormap = xcb_generate_id(c);
  xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap, screen->root, visual);
  const xcb_window_t panel = xcb_generate_id(c);
  // The values must stand in ascending order of their mask bits: opaque grey background, border,
  // override-redirect, event mask, colormap. SubstructureNotify is what reports the destruction of
  // docked icons.
  const uint32_t values[] = {0xFF808080u, 0, 1, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, colormap};
  xcb_create_window(c, 32, panel, screen->root, 100, 100, 200, 40, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK |
                        XCB_CW_COLORMAP,
                    values);
  // Set before the selection is taken and announced, so an icon that reacts to the announcement
  // already finds the visual.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, visual_atom, XCB_ATOM_VISUALID, 32, 1, &visual);
  xcb_map_window(c, panel);
  xcb_set_selection_owner(c, panel, selection, XCB_CURRENT_TIME);

  xcb_client_message_event_t announce = {};
  announce.response_type = XCB_CLIENT_MESSAGE;
  announce.format = 32;
  announce.window = screen->root;
  announce.type = manager;
  announce.data.data32[0] = XCB_CURRENT_TIME;
  announce.data.data32[1] = selection;
  announce.data.data32[2] = panel;
  // StructureNotify on the root is what clients waiting for a tray select. Ownership was requested
  // earlier, so those that look up the selection on receipt find its owner.
  xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&announce));
  xcb_flush(c);
  say("ready 0x%x visual 0x%x", panel, visual);

  std::vector<xcb_window_t> icons;
  std::string input;
  bool running = true;
  while (running) {
    // Drains the queue before sleeping: waiting for a reply can move events off the socket into
    // xcb's own queue, where poll would not see them.
    while (xcb_generic_event_t* raw = xcb_poll_for_event(c)) {
      std::unique_ptr<xcb_generic_event_t, Free> event(raw);
      // The top bit marks events made with SendEvent, as dock requests are: 0xA1 & 0x7F gives
      // 0x21, the plain client message type.
      switch (event->response_type & 0x7F) {
        case XCB_CLIENT_MESSAGE: {
          const auto* e = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
          // The second word is the tray opcode, where 0 asks for docking, and the third names the
          // icon window. Other opcodes are ignored.
          if (e->type != opcode || e->data.data32[1] != 0) break;
          const xcb_window_t icon = e->data.data32[2];
          const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
          // The panel's event mask already covers its children, so a destroyed icon is reported
          // twice. The second report no longer finds it in the list and prints nothing.
          xcb_change_window_attributes(c, icon, XCB_CW_EVENT_MASK, &mask);
          // If this process ends first, the save set makes the server move the icon back out of
          // the panel instead of destroying it along with the panel.
          xcb_change_save_set(c, XCB_SET_MODE_INSERT, icon);
          // Slots are 30 pixels apart for icons 24 wide: x is 8 for the first icon, 38 for the
          // second and 68 for the third.
          xcb_reparent_window(c, icon, panel, static_cast<int16_t>(8 + 30 * icons.size()), 8);
          const uint32_t size[] = {24, 24};
          xcb_configure_window(c, icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
          xcb_map_window(c, icon);
          // These replies also prove that the window exists. For a bad id both are null and
          // nothing is listed; errors from the requests above arrive as events of type 0 and fall
          // to the default case.
          Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, icon), nullptr));
          Reply<xcb_get_window_attributes_reply_t> attributes(
              xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, icon), nullptr));
          if (geometry && attributes) {
            icons.push_back(icon);
            say("docked 0x%x depth %u visual 0x%x", icon, geometry->depth, attributes->visual);
          }
          break;
        }
        case XCB_DESTROY_NOTIFY: {
          const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get());
          for (auto it = icons.begin(); it != icons.end(); ++it)
            if (*it == e->window) {
              say("undocked 0x%x", e->window);
              icons.erase(it);
              break;
            }
          break;
        }
        // Losing the selection changes nothing else: the panel and its docked icons stay, and the
        // loop goes on.
        case XCB_SELECTION_CLEAR:
          say("replaced");
          break;
        default:
          break;
      }
    }
    // xcb_poll_for_event returns null both for an empty queue and for a broken connection, so the
    // two are told apart here.
    if (xcb_connection_has_error(c)) break;
    xcb_flush(c);
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {0, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      char buffer[256];
      const ssize_t n = ::read(0, buffer, sizeof buffer);
      // End of input is the normal way to stop this tray.
      if (n <= 0) {
        running = false;
        continue;
      }
      input.append(buffer, static_cast<size_t>(n));
      // A read may end in the middle of a line; the rest stays in the string until its newline
      // arrives.
      for (size_t eol; (eol = input.find('\n')) != std::string::npos;) {
        const std::string line = input.substr(0, eol);
        input.erase(0, eol + 1);
        int x = 0;
        int y = 0;
        // Without both numbers or without a docked icon the command gets no answer at all.
        if (std::sscanf(line.c_str(), "pixel %d %d", &x, &y) == 2 && !icons.empty()) {
          Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
              c,
              xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, icons.back(), static_cast<int16_t>(x),
                            static_cast<int16_t>(y), 1, 1, ~0u),
              nullptr));
          // Stays zero when the image cannot be read, for example at a point outside the icon, so
          // the answer is then "pixel 00000000".
          uint32_t word = 0;
          // The bytes are copied as they come, so the word reads as AARRGGBB when the server's
          // image byte order is this machine's.
          if (image && xcb_get_image_data_length(image.get()) >= 4) std::memcpy(&word, xcb_get_image_data(image.get()), 4);
          std::printf("pixel %08X\n", word);
          std::fflush(stdout);
        }
      }
    }
  }
  xcb_free_colormap(c, colormap);
  xcb_disconnect(c);
  return 0;
}
