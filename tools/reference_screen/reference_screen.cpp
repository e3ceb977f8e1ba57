// A bare X11 program that shows the demo screen: one xcb window, the scene drawn with cairo
// and pango into a client-side image and put on the window. It is the yardstick for the
// program's start-up time, memory and idle cost, so it does only what any program showing
// this screen has to do. With W32_FIRST_FRAME_FD=N it writes one line with the
// CLOCK_MONOTONIC time in nanoseconds to fd N once its first frame has reached the server.
#include <unistd.h>
#include <xcb/xcb.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "reference_scene.h"

namespace {

struct ConnectionCloser {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
struct SurfaceDestroyer {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDestroyer {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
template <typename T>
struct ReplyFree {
  void operator()(T* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, ReplyFree<T>>;

xcb_atom_t intern(xcb_connection_t* c, const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Xft.dpi from the root window's resources when set, otherwise the screen's own size;
// rounded, since the screen's millimetres are whole numbers and the quotient is not.
int screen_dpi(xcb_connection_t* c, const xcb_screen_t* screen) {
  Reply<xcb_get_property_reply_t> resources(xcb_get_property_reply(
      c, xcb_get_property(c, 0, screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 16), nullptr));
  if (resources && xcb_get_property_value_length(resources.get()) > 0) {
    const std::string text(static_cast<const char*>(xcb_get_property_value(resources.get())),
                           static_cast<size_t>(xcb_get_property_value_length(resources.get())));
    const size_t at = text.find("Xft.dpi:");
    if (at != std::string::npos) {
      const double dpi = std::atof(text.c_str() + at + 8);
      if (dpi > 0) return static_cast<int>(std::lround(dpi));
    }
  }
  if (screen->height_in_millimeters == 0) return 96;
  return static_cast<int>(std::lround(screen->height_in_pixels * 25.4 / screen->height_in_millimeters));
}

// The image is sent in bands of rows so that no request exceeds what the server accepts.
void put_image(xcb_connection_t* c, xcb_window_t window, xcb_gcontext_t gc, cairo_surface_t* image, uint8_t depth) {
  cairo_surface_flush(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const uint32_t max_bytes = xcb_get_maximum_request_length(c) * 4u - 64u;
  const int band = std::max(1, static_cast<int>(max_bytes / static_cast<uint32_t>(stride)));
  for (int y = 0; y < height; y += band) {
    const int rows = std::min(band, height - y);
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, static_cast<uint16_t>(width), static_cast<uint16_t>(rows),
                  0, static_cast<int16_t>(y), 0, depth, static_cast<uint32_t>(rows * stride), data + y * stride);
  }
}

void report_first_frame(xcb_connection_t* c) {
  const char* fd_text = std::getenv("W32_FIRST_FRAME_FD");
  if (!fd_text || !*fd_text) return;
  // A reply to a request sent after the image proves that the server has processed it.
  Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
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

bool has_32_bit_pixels(const xcb_setup_t* setup, uint8_t depth) {
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
    if (it.data->depth == depth) return it.data->bits_per_pixel == 32;
  return false;
}

}  // namespace

int main() {
  int screen_number = 0;
  std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(xcb_connect(nullptr, &screen_number));
  xcb_connection_t* c = connection.get();
  if (xcb_connection_has_error(c)) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "reference_screen: cannot open the X display '%s'\n", display ? display : "");
    return 1;
  }
  const xcb_setup_t* setup = xcb_get_setup(c);
  auto screens = xcb_setup_roots_iterator(setup);
  for (int i = 0; i < screen_number && screens.rem; ++i) xcb_screen_next(&screens);
  const xcb_screen_t* screen = screens.data;
  if (screen->root_depth != 24 || !has_32_bit_pixels(setup, 24) || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
    std::fprintf(stderr, "reference_screen: needs a 24-bit screen with 32-bit little-endian pixels\n");
    return 1;
  }

  const float scale = static_cast<float>(screen_dpi(c, screen)) / 96.0f;
  reference::Scene scene(scale, reference::LayoutReuse::cached);
  const int width = scene.device_width();
  const int height = scene.device_height();

  const xcb_window_t window = xcb_generate_id(c);
  const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root,
                    static_cast<int16_t>((screen->width_in_pixels - width) / 2),
                    static_cast<int16_t>((screen->height_in_pixels - height) / 2), static_cast<uint16_t>(width),
                    static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  const char title[] = "Vistrel reference";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof title - 1, title);
  const char wm_class[] = "reference_screen\0ReferenceScreen";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wm_class,
                      wm_class);
  const xcb_atom_t wm_protocols = intern(c, "WM_PROTOCOLS");
  const xcb_atom_t wm_delete_window = intern(c, "WM_DELETE_WINDOW");
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, wm_protocols, XCB_ATOM_ATOM, 32, 1, &wm_delete_window);
  const xcb_gcontext_t gc = xcb_generate_id(c);
  xcb_create_gc(c, gc, window, 0, nullptr);
  xcb_map_window(c, window);
  xcb_flush(c);

  // The frame is drawn once, while the server maps the window, and put again on every
  // exposure: the scene changes only on input, which this program does not take.
  std::unique_ptr<cairo_surface_t, SurfaceDestroyer> image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  {
    std::unique_ptr<cairo_t, ContextDestroyer> cr(cairo_create(image.get()));
    scene.draw(cr.get(), reference::SceneState{});
  }

  bool first_frame = true;
  for (;;) {
    xcb_generic_event_t* raw = xcb_wait_for_event(c);
    if (!raw) {
      std::fprintf(stderr, "reference_screen: lost the connection to the X server\n");
      return 1;
    }
    std::unique_ptr<xcb_generic_event_t, ReplyFree<xcb_generic_event_t>> event(raw);
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_EXPOSE && reinterpret_cast<xcb_expose_event_t*>(raw)->count == 0) {
      put_image(c, window, gc, image.get(), screen->root_depth);
      xcb_flush(c);
      if (first_frame) report_first_frame(c);
      first_frame = false;
    } else if (type == XCB_CLIENT_MESSAGE) {
      const auto* message = reinterpret_cast<xcb_client_message_event_t*>(raw);
      if (message->type == wm_protocols && message->data.data32[0] == wm_delete_window) break;
    }
  }
  return 0;
}
