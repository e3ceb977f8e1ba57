/*
 * Renders the tooltip text into a pixel buffer with cairo, then shows that buffer in a window of
 * its own. show() renders, places and maps the window, but the pixels are uploaded only when an
 * Expose event arrives through handle_event(), so the owner must pass events on. The buffer is
 * kept between the two steps and serves later exposures without a new layout. window_ doubles as
 * the visible flag: while it is empty, hiding, drawing and event handling do nothing.
 */
#include "driver/x11/tray_tooltip.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "driver/sni/tray_text.h"
#include "driver/x11/tray_put_image.h"
#include "text/text_layout.h"

namespace win32 {

namespace {

constexpr uint32_t background_rgb = 0xF7F7F7;
constexpr uint32_t border_rgb = 0x767676;
constexpr uint32_t text_rgb = 0x1E1E1E;
constexpr double font_points = 9.0;
constexpr int32_t gap_to_icon = 4;

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using Surface = std::unique_ptr<cairo_surface_t, Deleter<cairo_surface_t, cairo_surface_destroy>>;
using Context = std::unique_ptr<cairo_t, Deleter<cairo_t, cairo_destroy>>;

// Xvfb and most servers report whole millimetres, so the quotient is rounded as toolkits do.
int screen_dpi(const xcb_screen_t* screen) {
  // A server that reports no physical height gets 96. Otherwise 1080 pixels over 286 mm give 95.9,
  // rounded to 96, and the clamp keeps odd monitor sizes from producing unusable text.
  if (screen->height_in_millimeters == 0) return 96;
  const double dpi = screen->height_in_pixels * 25.4 / screen->height_in_millimeters;
  return std::clamp(static_cast<int>(std::lround(dpi)), 48, 480);
}

void set_rgb(cairo_t* cr, uint32_t rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

std::optional<text::TextLayout> make_layout(const std::string& text, int dpi) {
  text::FontRequest request;
  request.family = "sans-serif";
  // Points are 1/72 inch: 9 points at 96 dpi are 12 pixels.
  request.pixel_size = font_points * dpi / 72.0;
  std::shared_ptr<const text::Typeface> typeface = text::typeface(request);
  if (!typeface) return std::nullopt;
  return text::TextLayout(std::move(typeface), text, text::LayoutOptions{});
}

// Padding is given for 96 dpi and scaled: at 144 dpi the 6 and 3 become 9 and 5, as lround takes
// 4.5 away from zero.
TrayPixels render(const std::string& text, int dpi) {
  const double scale = dpi / 96.0;
  const int32_t pad_x = static_cast<int32_t>(std::lround(6 * scale));
  const int32_t pad_y = static_cast<int32_t>(std::lround(3 * scale));

  // Without a face the tooltip is its frame alone.
  std::optional<text::TextLayout> layout = make_layout(text, dpi);
  const int text_w = layout ? layout->width() : 0;
  const int text_h = layout ? layout->height() : 0;

  // The extra 2 is the border, one pixel on each side. The text origin of 1 + pad below accounts
  // for it too.
  TrayPixels pixels{text_w + 2 * pad_x + 2, text_h + 2 * pad_y + 2, {}};
  pixels.data.assign(static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height), 0);
  // Cairo draws straight into pixels.data, so the vector must not be resized while the surface is
  // in use.
  Surface surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data.data()),
                                                      CAIRO_FORMAT_RGB24, pixels.width, pixels.height,
                                                      pixels.width * 4));
  {
    // The inner scope ends the context before the surface is flushed and finished. After that
    // cairo no longer touches the buffer, which can be handed to the caller.
    Context cr(cairo_create(surface.get()));
    set_rgb(cr.get(), border_rgb);
    cairo_paint(cr.get());
    set_rgb(cr.get(), background_rgb);
    cairo_rectangle(cr.get(), 1, 1, pixels.width - 2, pixels.height - 2);
    cairo_fill(cr.get());
    set_rgb(cr.get(), text_rgb);
    if (layout) layout->draw(cr.get(), 1 + pad_x, 1 + pad_y);
  }
  cairo_surface_flush(surface.get());
  cairo_surface_finish(surface.get());
  return pixels;
}

}  // namespace

// Connection, screen and atoms are kept by pointer or reference, so they must outlive the tooltip.
TrayTooltip::TrayTooltip(xcb_connection_t* connection, xcb_screen_t* screen, const TrayAtoms& atoms)
    : connection_(connection), screen_(screen), atoms_(atoms) {}

void TrayTooltip::show(const std::string& text, const ScreenRect& icon) {
  // The old window goes first, so an empty text simply hides the tooltip.
  hide();
  if (text.empty()) return;
  pixels_ = render(text, screen_dpi(screen_));

  const int32_t screen_w = screen_->width_in_pixels;
  const int32_t screen_h = screen_->height_in_pixels;
  int32_t x = icon.left + icon.width() / 2 - pixels_.width / 2;
  // The tooltip is centred on the icon, then pushed back onto the screen. The inner max keeps the
  // upper bound from going negative when the tooltip is wider than the screen, which pins it to
  // the left edge.
  x = std::clamp(x, 0, std::max(0, screen_w - pixels_.width));
  // Panels sit at the top or the bottom of the screen: above the icon when there is room,
  // else below it.
  int32_t y = icon.top - gap_to_icon - pixels_.height;
  // For an icon from 0 to 24 and a tooltip 22 high, the first try is 0 - 4 - 22 = -26, so it moves
  // to 28, below the icon.
  if (y < 0) y = std::min(icon.bottom + gap_to_icon, std::max(0, screen_h - pixels_.height));

  window_ = XcbResource(connection_, XcbResource::Kind::window, xcb_generate_id(connection_));
  // Values must follow the order of the mask bits: back pixel, override-redirect, event mask.
  // Override-redirect keeps the window manager from placing or framing the window, and without the
  // Exposure mask the image would not be drawn.
  const uint32_t values[] = {0xFF000000u | background_rgb, 1, XCB_EVENT_MASK_EXPOSURE};
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_.id(), screen_->root, static_cast<int16_t>(x),
                    static_cast<int16_t>(y), static_cast<uint16_t>(pixels_.width),
                    static_cast<uint16_t>(pixels_.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_.id(), atoms_.net_wm_window_type, XCB_ATOM_ATOM, 32,
                      1, &atoms_.net_wm_window_type_tooltip);
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_.id(), atoms_.net_wm_name, atoms_.utf8_string, 8,
                      static_cast<uint32_t>(text.size()), text.data());
  // WM_CLASS is two strings, instance then class, each with its own terminating zero. Appending
  // the zeros as characters makes size() count them.
  const std::string wm_class = tray_program_name() + '\0' + tray_program_class() + '\0';
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_.id(), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<uint32_t>(wm_class.size()), wm_class.data());
  gc_ = XcbResource(connection_, XcbResource::Kind::gc, xcb_generate_id(connection_));
  xcb_create_gc(connection_, gc_.id(), window_.id(), 0, nullptr);
  xcb_map_window(connection_, window_.id());
  xcb_flush(connection_);
}

void TrayTooltip::hide() {
  if (!window_) return;
  // The GC was created for this window, so it is released first.
  gc_.reset();
  window_.reset();
  xcb_flush(connection_);
}

void TrayTooltip::draw() {
  if (!window_) return;
  // The window inherits its depth from the root, so root_depth is the depth to upload with.
  if (!tray_put_image(connection_, window_.id(), gc_.id(), screen_->root_depth, pixels_)) {
    static bool said = false;
    if (!said)
      std::fprintf(stderr, "vistrel: the tooltip cannot be drawn on a screen of depth %u\n", screen_->root_depth);
    said = true;
  }
  xcb_flush(connection_);
}

bool TrayTooltip::handle_event(const xcb_generic_event_t* event) {
  // Events that arrive after hide() are not claimed.
  if (!window_) return false;
  // The top bit marks events sent by another client with SendEvent; masking it off lets those
  // match too.
  switch (event->response_type & 0x7F) {
    case XCB_EXPOSE: {
      const auto* e = reinterpret_cast<const xcb_expose_event_t*>(event);
      if (e->window != window_.id()) return false;
      // count tells how many Expose events still follow. Each draw uploads the whole image, so one
      // at the end of the series is enough.
      if (e->count == 0) draw();
      return true;
    }
    case XCB_MAP_NOTIFY:
      return reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == window_.id();
    default:
      return false;
  }
}

}  // namespace win32
