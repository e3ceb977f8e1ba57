// A bare X11 program that shows the demo screen the way the libraries' own documentation
// shows it: an Xlib window, a cairo surface on the window itself (cairo-xlib, so cairo
// draws on the server through XRender), pango layouts, each frame drawn into a group on
// the server and copied to the window at once so that no half-drawn frame is seen. It is
// the yardstick for the program's start-up time, memory and idle cost, so it does what a
// competent program showing this screen does and nothing more: no threads of its own, no
// deferred work, no client-side image. With W32_FIRST_FRAME_FD=N it writes one line with
// the CLOCK_MONOTONIC time in nanoseconds to fd N once its first frame has reached the
// server.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "reference_scene.h"

namespace {

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
struct SurfaceDestroyer {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDestroyer {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// Xft.dpi from the resources Xlib read when the display opened, otherwise the screen's own
// size; rounded, since the screen's millimetres are whole numbers and the quotient is not.
int screen_dpi(Display* display, int screen) {
  if (const char* xft = XGetDefault(display, "Xft", "dpi")) {
    const double dpi = std::atof(xft);
    if (dpi > 0) return static_cast<int>(std::lround(dpi));
  }
  const int millimetres = DisplayHeightMM(display, screen);
  if (millimetres <= 0) return 96;
  return static_cast<int>(std::lround(DisplayHeight(display, screen) * 25.4 / millimetres));
}

void report_first_frame(Display* display) {
  const char* fd_text = std::getenv("W32_FIRST_FRAME_FD");
  if (!fd_text || !*fd_text) return;
  // XSync waits for the server to answer a request sent after the frame, so the server has
  // drawn the frame by then.
  XSync(display, False);
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[32];
  const int length = std::snprintf(line, sizeof line, "%lld\n",
                                   static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  const int fd = std::atoi(fd_text);
  if (write(fd, line, static_cast<size_t>(length)) != length)
    std::fprintf(stderr, "reference_screen: cannot write the first-frame time to fd %d\n", fd);
  close(fd);
}

}  // namespace

int main() {
  std::unique_ptr<Display, DisplayCloser> connection(XOpenDisplay(nullptr));
  Display* display = connection.get();
  if (!display) {
    const char* name = std::getenv("DISPLAY");
    std::fprintf(stderr, "reference_screen: cannot open the X display '%s'\n", name ? name : "");
    return 1;
  }
  const int screen = DefaultScreen(display);

  const float scale = static_cast<float>(screen_dpi(display, screen)) / 96.0f;
  reference::Scene scene(scale, reference::LayoutReuse::cached);
  const int width = scene.device_width();
  const int height = scene.device_height();

  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen),
                                            (DisplayWidth(display, screen) - width) / 2,
                                            (DisplayHeight(display, screen) - height) / 2, static_cast<unsigned>(width),
                                            static_cast<unsigned>(height), 0, 0, WhitePixel(display, screen));
  XStoreName(display, window, "Vistrel reference");
  XClassHint wm_class{const_cast<char*>("reference_screen"), const_cast<char*>("ReferenceScreen")};
  XSetClassHint(display, window, &wm_class);
  Atom wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &wm_delete_window, 1);
  XSelectInput(display, window, ExposureMask | StructureNotifyMask);
  XMapWindow(display, window);

  std::unique_ptr<cairo_surface_t, SurfaceDestroyer> surface(
      cairo_xlib_surface_create(display, window, DefaultVisual(display, screen), width, height));

  bool first_frame = true;
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == Expose && event.xexpose.count == 0) {
      {
        std::unique_ptr<cairo_t, ContextDestroyer> cr(cairo_create(surface.get()));
        cairo_push_group(cr.get());
        scene.draw(cr.get(), reference::SceneState{});
        cairo_pop_group_to_source(cr.get());
        cairo_paint(cr.get());
      }
      cairo_surface_flush(surface.get());
      XFlush(display);
      if (first_frame) report_first_frame(display);
      first_frame = false;
    } else if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == wm_delete_window) {
      break;
    }
  }
  return 0;
}
