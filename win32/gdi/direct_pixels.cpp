/*
 * Maps a context's coordinates onto its image memory. The constructor settles the surface, origin
 * and clip once; callers check holds() before read() or write(), which do no bounds checks
 * themselves.
 */
#include "gdi/direct_pixels.h"

#include <cstring>

namespace win32::gdi {

DirectPixels::DirectPixels(DeviceContext& dc) {
  int ox = 0, oy = 0;
  cairo_surface_t* surface = surface_of(dc, &ox, &oy);
  // Leaving data_ null makes holds() refuse every rectangle.
  if (!surface || is_monochrome(dc) || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return;
  cairo_surface_flush(surface);
  stride_ = cairo_image_surface_get_stride(surface) / 4;
  // With a stride of 100 pixels and origin (3, 2), data_ points 203 pixels in.
  data_ = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface)) + ptrdiff_t(oy) * stride_ + ox;
  clip_ = clip_box_of(dc);
  surface_ = surface;
  origin_x_ = ox;
  origin_y_ = oy;
}

bool DirectPixels::holds(int left, int top, int right, int bottom) const {
  return data_ && left >= clip_.left && top >= clip_.top && right <= clip_.right && bottom <= clip_.bottom;
}

void DirectPixels::read(int left, int top, int width, int height, std::vector<uint32_t>& out) const {
  out.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    std::memcpy(out.data() + size_t(y) * size_t(width), row(left, top + y), size_t(width) * 4);
}

void DirectPixels::write(int left, int top, int width, int height, const uint32_t* from) const {
  for (int y = 0; y < height; ++y) std::memcpy(row(left, top + y), from + size_t(y) * size_t(width), size_t(width) * 4);
  // Cairo counts from the surface's corner, so the origin is added back.
  cairo_surface_mark_dirty_rectangle(surface_, left + origin_x_, top + origin_y_, width, height);
}

}  // namespace win32::gdi
