/*
 * Converts straight-alpha icons to premultiplied pixels and scales them with cairo. Rendering goes
 * through tray_compose_icon, which fills a buffer with the background and has draw_icon paint the
 * image into a centred square. The cairo surfaces borrow the pixel vectors' memory, so each vector
 * must stay allocated and unresized until its surface is finished.
 */
#include "driver/sni/tray_icon_render.h"

#include <cairo.h>

#include <algorithm>
#include <memory>

namespace win32 {

namespace {

struct SurfaceDestroy {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDestroy {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;
using Context = std::unique_ptr<cairo_t, ContextDestroy>;

// Rounds to nearest: 0x80FFFFFF becomes 0x80808080, since (255 * 128 + 127) / 255 is 128.
uint32_t premultiply(uint32_t argb) {
  const uint32_t a = argb >> 24;
  if (a == 255) return argb;
  if (a == 0) return 0;
  auto channel = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (channel((argb >> 16) & 0xFF) << 16) | (channel((argb >> 8) & 0xFF) << 8) | channel(argb & 0xFF);
}

// The sign is checked before the casts: a size of -1 would multiply out to 1 in size_t and match a
// one-pixel image.
bool valid(const IconImage& image) {
  return image.size > 0 && image.size <= 1024 &&
         image.argb.size() == static_cast<size_t>(image.size) * static_cast<size_t>(image.size);
}

Surface wrap(TrayPixels& pixels) {
  return Surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data.data()),
                                                     CAIRO_FORMAT_ARGB32, pixels.width, pixels.height,
                                                     pixels.width * 4));
}

// Paints the image into the square at (x, y) of `target`.
void draw_icon(cairo_t* target, const IconImage& image, int32_t x, int32_t y, int32_t size) {
  if (!valid(image) || size <= 0) return;
  TrayPixels source{image.size, image.size, {}};
  source.data.resize(image.argb.size());
  std::transform(image.argb.begin(), image.argb.end(), source.data.begin(), premultiply);
  Surface surface = wrap(source);
  cairo_surface_mark_dirty(surface.get());

  cairo_save(target);
  cairo_rectangle(target, x, y, size, size);
  cairo_clip(target);
  cairo_translate(target, x, y);
  const double scale = double(size) / image.size;
  cairo_scale(target, scale, scale);
  cairo_set_source_surface(target, surface.get(), 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(target);
  // 16 to 48 is a whole factor and stays sharp; 16 to 24, or any reduction such as 32 to 16, is
  // filtered.
  const bool whole_factor = size >= image.size && size % image.size == 0;
  cairo_pattern_set_filter(pattern, whole_factor ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  // Pad, not the default "none": otherwise the filter blends the border pixels with
  // transparency and a full-bleed icon gets a faint see-through rim.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_paint(target);
  cairo_restore(target);
  // Ends cairo's use of the pixels in `source` before they are freed on return.
  cairo_surface_finish(surface.get());
}

}  // namespace

uint32_t tray_unpremultiply(uint32_t premultiplied) {
  const uint32_t a = premultiplied >> 24;
  if (a == 255 || a == 0) return a == 0 ? 0 : premultiplied;
  // The clamp matters only for a channel above its alpha, which would otherwise spill into the
  // neighbouring channel. With alpha 128, a channel of 64 gives (16320 + 64) / 128 = 128.
  auto channel = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (channel((premultiplied >> 16) & 0xFF) << 16) | (channel((premultiplied >> 8) & 0xFF) << 8) |
         channel(premultiplied & 0xFF);
}

TrayPixels tray_render_icon(const IconImage& image, int32_t size) {
  return tray_compose_icon(image, size, size, std::nullopt);
}

TrayPixels tray_compose_icon(const IconImage& image, int32_t width, int32_t height,
                             std::optional<uint32_t> background) {
  TrayPixels out{std::max(width, 0), std::max(height, 0), {}};
  out.data.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height),
                  background ? (0xFF000000u | *background) : 0u);
  // Negative sizes were raised to zero above, so they too end here, before cairo is given an empty
  // buffer.
  if (out.data.empty()) return out;
  Surface surface = wrap(out);
  {
    Context cr(cairo_create(surface.get()));
    const int32_t side = std::min(out.width, out.height);
    // In a 40 x 24 window the side is 24 and the icon starts at (8, 0).
    draw_icon(cr.get(), image, (out.width - side) / 2, (out.height - side) / 2, side);
  }
  cairo_surface_flush(surface.get());
  cairo_surface_finish(surface.get());
  return out;
}

}  // namespace win32
