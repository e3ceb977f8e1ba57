// A stand-in for the program in the notification-area tests: it opens the display, puts one
// icon in the notification area through the X11 driver's tray code and prints every icon
// event on stdout as "event NAME X Y". Commands on stdin, one a line: "tooltip TEXT",
// "color RRGGBB", "remove", "add", "pointer" (prints "pointer X Y" as the driver reads the
// cursor), "quit".
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "driver/driver.h"
#include "driver/x11/x11_tray.h"

namespace {

using win32::IconImage;
using win32::InputSink;
using win32::ScreenPoint;
using win32::TrayInput;

// Having no default lets the compiler warn about an enumerator without a name; the return after
// the switch catches values outside the enumeration.
const char* input_name(TrayInput input) {
  switch (input) {
    case TrayInput::left_down: return "left_down";
    case TrayInput::left_up: return "left_up";
    case TrayInput::left_double: return "left_double";
    case TrayInput::right_down: return "right_down";
    case TrayInput::right_up: return "right_up";
    case TrayInput::context_menu: return "context_menu";
    case TrayInput::select: return "select";
    case TrayInput::hover: return "hover";
    case TrayInput::menu_request: return "menu_request";
  }
  return "unknown";
}

// Receives what the tray code reports. The window events have empty bodies, since this program
// watches the icon alone.
class PrintingSink final : public InputSink {
 public:
  void input_button(win32::SurfaceId, ScreenPoint, ScreenPoint, win32::MouseButton, bool, uint32_t) override {}
  void input_motion(win32::SurfaceId, ScreenPoint, ScreenPoint, uint32_t) override {}
  void input_key(win32::SurfaceId, win32::Key, char32_t, bool, uint32_t) override {}
  void input_close_requested(win32::SurfaceId) override {}
  void input_minimized(win32::SurfaceId) override {}
  void input_restored(win32::SurfaceId) override {}
  void input_moved(win32::SurfaceId, ScreenPoint) override {}
  void input_focus(win32::SurfaceId, bool) override {}
  void input_grab_lost(win32::SurfaceId) override {}
  void input_tray(win32::TrayIconId icon, TrayInput event, ScreenPoint anchor, uint32_t) override {
    std::printf("event %s %d %d icon %u\n", input_name(event), anchor.x, anchor.y, icon);
    // Flushed per event, so that a test reading the pipe sees it at once.
    std::fflush(stdout);
  }
  void input_display_lost(const std::string&) override {}
};

// A disc of one colour on transparency, with soft edges, so that tests can tell the icon,
// the background the tray code fills in, and a black box apart.
IconImage make_icon(int32_t size, uint32_t rgb) {
  IconImage image;
  image.size = size;
  image.argb.resize(static_cast<size_t>(size) * static_cast<size_t>(size));
  // The centre lies between pixels for even sizes: 32 gives c = 15.5 and r = 13.44.
  const double c = (size - 1) / 2.0;
  const double r = size * 0.42;
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) {
      const double d = std::hypot(x - c, y - c);
      // Coverage falls from 1 to 0 across one pixel around the radius. With size 32 it is 1 up to
      // d = 12.94, 0.5 at 13.44 and 0 from 13.94 on.
      const double a = std::clamp(r + 0.5 - d, 0.0, 1.0);
      // The colour is not multiplied by alpha, so a clear corner still holds 0x00E0301E by
      // default. rgb must keep its top byte zero, because it is ORed under the alpha.
      image.argb[static_cast<size_t>(y) * size + x] = (static_cast<uint32_t>(a * 255 + 0.5) << 24) | rgb;
    }
  return image;
}

// Turns each byte into one UTF-16 unit without decoding, which is exact for ASCII text.
std::u16string widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

int main(int argc, char** argv) {
  std::string tooltip = "Vistrel";
  int32_t size = 32;
  uint32_t color = 0xE0301E;
  // Options are read in pairs, so a last option without its value is ignored, as is a pair with an
  // unknown name.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--tooltip")) tooltip = argv[i + 1];
    else if (!std::strcmp(argv[i], "--size")) size = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--color")) color = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 16));
  }

  int screen_number = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "tray_probe: cannot open the display\n");
    xcb_disconnect(connection);
    return 1;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screen_number; ++i) xcb_screen_next(&it);
  xcb_screen_t* screen = it.data;

  PrintingSink sink;
  // The tray takes the address of this pointer, so the pointer and the sink are both declared
  // outside the block and outlive it.
  InputSink* sink_pointer = &sink;
  int status = 0;
  {
    // The enclosing block destroys the tray before xcb_disconnect, while the connection it was
    // given is still open.
    std::unique_ptr<win32::X11Tray> tray = win32::X11Tray::create(connection, screen, screen_number, &sink_pointer);
    const win32::TrayIconId id = 1;
    bool shown = tray->add(id, make_icon(size, color), widen(tooltip));
    std::printf("added %s\n", shown ? "yes" : "no");
    std::fflush(stdout);

    std::string line;
    bool running = true;
    bool stdin_open = true;
    while (running) {
      // The tray sees each event, but this loop keeps ownership and frees it afterwards. The queue
      // is emptied before poll, which cannot see events xcb has already read.
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        tray->handle_event(event);
        std::free(event);
      }
      // A lost display ends the program with status 1, while "quit" leaves it at 0.
      if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "tray_probe: the display went away\n");
        status = 1;
        break;
      }
      // Sends what the tray and the last commands queued; otherwise those requests could sit in
      // the buffer while poll sleeps.
      xcb_flush(connection);
      // poll skips entries with a negative descriptor. That retires stdin after its end, which
      // would otherwise wake the loop endlessly, and covers a tray that has no descriptor to
      // offer.
      pollfd fds[3] = {{xcb_get_file_descriptor(connection), POLLIN, 0},
                       {stdin_open ? 0 : -1, POLLIN, 0},
                       {tray->poll_fd(), POLLIN, 0}};
      // The tray's timeout bounds the sleep so that its timers can run; a negative value makes
      // poll wait without limit.
      const int ready = ::poll(fds, 3, tray->next_timeout_ms());
      if (ready < 0) continue;
      if (fds[2].fd >= 0 && (fds[2].revents & POLLIN)) tray->process_fd();
      // Asked again because time has passed and process_fd may have changed the timers; 0 means
      // one is due now.
      if (tray->next_timeout_ms() == 0) tray->process_timers();
      if (fds[1].revents & (POLLIN | POLLHUP)) {
        char buffer[512];
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n <= 0) {
          // End of input does not stop the probe: the icon stays and events are still printed.
          stdin_open = false;
          continue;
        }
        line.append(buffer, static_cast<size_t>(n));
        for (size_t eol; (eol = line.find('\n')) != std::string::npos;) {
          const std::string command = line.substr(0, eol);
          line.erase(0, eol + 1);
          if (command == "quit") {
            running = false;
          } else if (command == "remove") {
            tray->remove(id);
            std::printf("removed\n");
          } else if (command == "add") {
            // Uses the current colour and tooltip, so changes made while the icon was removed show
            // when it returns.
            std::printf("added %s\n", tray->add(id, make_icon(size, color), widen(tooltip)) ? "yes" : "no");
          } else if (command.rfind("tooltip ", 0) == 0) {
            // Skips the eight characters of "tooltip " and keeps the rest, spaces included. It is
            // stored because a later "color" or "add" passes it again.
            tooltip = command.substr(8);
            tray->update(id, make_icon(size, color), widen(tooltip));
            std::printf("updated\n");
          } else if (command.rfind("color ", 0) == 0) {
            // Reads hexadecimal after the six characters of "color ": "color 00FF00" gives pure
            // green.
            color = static_cast<uint32_t>(std::strtoul(command.c_str() + 6, nullptr, 16));
            tray->update(id, make_icon(size, color), widen(tooltip));
            std::printf("updated\n");
          } else if (command == "pointer") {
            // Waits for the server's answer in root coordinates. Events that arrive meanwhile stay
            // queued for the top of the loop; a failed query prints nothing.
            xcb_query_pointer_reply_t* p =
                xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr);
            if (p) std::printf("pointer %d %d\n", p->root_x, p->root_y);
            std::free(p);
          }
          std::fflush(stdout);
        }
      }
    }
  }
  xcb_disconnect(connection);
  return status;
}
