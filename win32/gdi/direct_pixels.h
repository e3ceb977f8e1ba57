// A DC's image as pixels to read and write directly, for the layer's own drawing that can
// do better than going through cairo. Only colour images qualify, and only the part inside
// the DC's clip may be touched.
#pragma once

#include <cairo.h>
#include <windows.h>

#include <cstdint>
#include <vector>

#include "gdi/gdi_objects.h"

namespace win32::gdi {

class DirectPixels {
 public:
  explicit DirectPixels(DeviceContext& dc);
  // Whether the rectangle (the DC's coordinates) may be read and written.
  bool holds(int left, int top, int right, int bottom) const;
  void read(int left, int top, int width, int height, std::vector<uint32_t>& out) const;
  void write(int left, int top, int width, int height, const uint32_t* from) const;
  // Makes what cairo drew since readable.
  void settle() const { cairo_surface_flush(surface_); }

 private:
  uint32_t* row(int left, int y) const { return data_ + ptrdiff_t(y) * stride_ + left; }
  uint32_t* data_ = nullptr;  // the pixel at the DC's (0, 0)
  int stride_ = 0;            // in pixels
  RECT clip_{};
  cairo_surface_t* surface_ = nullptr;
  int origin_x_ = 0, origin_y_ = 0;
};

}  // namespace win32::gdi
