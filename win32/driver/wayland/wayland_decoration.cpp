/*
 * Computes, hit-tests and paints a window frame drawn by the program itself. frame_layout turns
 * the screen rectangles into ones relative to the frame's top left corner; frame_hit and
 * paint_frame both work from that result, so what is clicked matches what is drawn. Nothing is
 * kept between calls: focus and the pressed button are passed in.
 */
#include "driver/wayland/wayland_decoration.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/utf.h"
#include "text/text_layout.h"

namespace win32 {
namespace {

// Right and bottom edges are exclusive, so adjoining boxes share no pixel and an empty box
// contains none.
bool contains(const ScreenRect& r, ScreenPoint p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

void set_rgb(cairo_t* cr, uint32_t rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

void rectangle(cairo_t* cr, const ScreenRect& r) { cairo_rectangle(cr, r.left, r.top, r.width(), r.height()); }

constexpr uint32_t caption_active = 0xFFFFFF, caption_inactive = 0xF3F3F3;
constexpr uint32_t outline = 0x8A8A8A;
constexpr uint32_t text_active = 0x1A1A1A, text_inactive = 0x8A8A8A;
constexpr uint32_t button_pressed = 0xCCCCCC, close_pressed = 0xC42B1C;

}  // namespace

// For a frame of (100,100)-(500,400) around a client of (108,130)-(492,392), the client becomes
// (8,30)-(392,292) and the border 8. The caption is then (8,8)-(392,30), 22 high, so buttons are
// 44 wide: close at (348,8)-(392,30), minimise at (304,8)-(348,30). With no space above the client
// the caption has no height and both buttons stay empty.
FrameLayout frame_layout(const SurfaceParams& params) {
  FrameLayout f;
  f.width = params.frame.width();
  f.height = params.frame.height();
  int32_t left = params.client.left - params.frame.left, top = params.client.top - params.frame.top;
  f.client = {left, top, left + params.client.width(), top + params.client.height()};
  // The side border runs across the top as well; the caption is the band below it.
  int32_t border = std::clamp(left, 0, top);
  f.caption = {border, border, f.width - std::max(border, f.width - f.client.right), top};
  int32_t button_h = f.caption.height(), button_w = button_h * 2;
  int32_t right = f.caption.right;
  if (params.close_box && button_h > 0) {
    f.close = {right - button_w, f.caption.top, right, f.caption.bottom};
    right -= button_w;
  }
  // Without a close button, right has not moved and minimise takes the corner.
  if (params.minimize_box && button_h > 0) f.minimize = {right - button_w, f.caption.top, right, f.caption.bottom};
  return f;
}

FrameHit frame_hit(const FrameLayout& f, ScreenPoint p) {
  if (contains(f.client, p) || p.x < 0 || p.y < 0 || p.x >= f.width || p.y >= f.height) return FrameHit::none;
  // The buttons lie inside the caption, so they are tested before it.
  if (contains(f.close, p)) return FrameHit::close;
  if (contains(f.minimize, p)) return FrameHit::minimize;
  if (contains(f.caption, p)) return FrameHit::caption;
  return FrameHit::none;
}

void paint_frame(uint32_t* pixels, int32_t stride, const FrameLayout& f, const std::u16string& title, bool active,
                 FrameHit pressed, int dpi) {
  // Cairo draws straight into the caller's memory; stride is in bytes, and this format ignores the
  // top byte of each pixel.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                                 CAIRO_FORMAT_RGB24, f.width, f.height, stride);
  cairo_t* cr = cairo_create(surface);
  double unit = dpi / 96.0;
  // Everything but the client area: the client's pixels are already in place.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  // Under the even-odd rule the client area, covered by both rectangles, falls outside the clip.
  cairo_rectangle(cr, 0, 0, f.width, f.height);
  rectangle(cr, f.client);
  cairo_clip(cr);
  set_rgb(cr, active ? caption_active : caption_inactive);
  cairo_paint(cr);
  set_rgb(cr, outline);
  cairo_set_line_width(cr, std::max(1.0, unit));
  // A stroke straddles its path, so the path is inset by half the line width to keep the whole
  // outline within the frame.
  cairo_rectangle(cr, cairo_get_line_width(cr) / 2, cairo_get_line_width(cr) / 2, f.width - cairo_get_line_width(cr),
                  f.height - cairo_get_line_width(cr));
  cairo_stroke(cr);

  for (auto [box, hit] : {std::pair{f.minimize, FrameHit::minimize}, std::pair{f.close, FrameHit::close}}) {
    if (box.width() <= 0) continue;
    bool down = pressed == hit;
    if (down) {
      set_rgb(cr, hit == FrameHit::close ? close_pressed : button_pressed);
      rectangle(cr, box);
      cairo_fill(cr);
    }
    // White keeps the cross readable on the red of a pressed close button.
    set_rgb(cr, down && hit == FrameHit::close ? 0xFFFFFF : active ? text_active : text_inactive);
    double cx = box.left + box.width() / 2.0, cy = box.top + box.height() / 2.0, r = 5 * unit;
    cairo_set_line_width(cr, unit);
    if (hit == FrameHit::close) {
      cairo_move_to(cr, cx - r, cy - r);
      cairo_line_to(cr, cx + r, cy + r);
      cairo_move_to(cr, cx + r, cy - r);
      cairo_line_to(cr, cx - r, cy + r);
    } else {
      // The half pixel centres a line one pixel thick on a single row, which keeps it sharp: a
      // centre of 19 gives 19.5, filling row 19.
      cairo_move_to(cr, cx - r, std::round(cy) + 0.5);
      cairo_line_to(cr, cx + r, std::round(cy) + 0.5);
    }
    cairo_stroke(cr);
  }

  // The title ends at the leftmost button present, or at the caption's edge.
  int32_t text_right = f.minimize.width() > 0 ? f.minimize.left : f.close.width() > 0 ? f.close.left : f.caption.right;
  int32_t padding = int32_t(8 * unit);
  // Padding is 8 pixels at 96 dpi and 12 at 144; a caption with no room between the two paddings
  // gets no title.
  if (text_right - f.caption.left > 2 * padding && f.caption.height() > 0) {
    text::FontRequest request;
    request.family = "sans-serif";
    request.pixel_size = 12 * unit;
    // Without a usable font the frame is still painted, just untitled.
    if (std::shared_ptr<const text::Typeface> typeface = text::typeface(request)) {
      text::LayoutOptions options;
      options.single_line = true;
      options.ellipsize_width = text_right - f.caption.left - 2 * padding;
      text::TextLayout layout(std::move(typeface), utf8_of(title), options);
      set_rgb(cr, active ? text_active : text_inactive);
      layout.draw(cr, f.caption.left + padding, f.caption.top + (f.caption.height() - layout.height()) / 2);
    }
  }
  cairo_destroy(cr);
  // Completes any drawing still pending before the caller uses the pixels, which remain the
  // caller's after the surface is destroyed.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
}

}  // namespace win32
