/*
 * Copies a frame of 32-bit pixels into a cairo image surface and has cairo encode it as a PNG
 * file. The deleter frees the surface on every return path after its creation.
 */
#include "png_output.h"

#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace render_screen {
namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

}  // namespace

bool write_png(const std::string& path, int width, int height, const std::vector<uint32_t>& rgb) {
  // The copy below reads width * height pixels from rgb, so a shorter vector would be read past
  // its end. The sign tests come first because a negative size cast to size_t turns huge.
  if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    std::fprintf(stderr, "render_screen: no frame to write\n");
    return false;
  }
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  // cairo answers a failed creation with an error surface, not null, so only the status tells.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "render_screen: cannot make a %dx%d image\n", width, height);
    return false;
  }
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < height; ++y) {
    // RGB24 keeps each pixel as a native 32-bit word 0x00RRGGBB, the layout read back.
    const size_t row = static_cast<size_t>(y);
    // data counts bytes and rgb.data() counts pixels, hence stride for one offset and width for
    // the other.
    std::memcpy(data + row * static_cast<size_t>(stride), rgb.data() + row * static_cast<size_t>(width),
                static_cast<size_t>(width) * sizeof(uint32_t));
  }
  cairo_surface_mark_dirty(surface.get());
  const cairo_status_t status = cairo_surface_write_to_png(surface.get(), path.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "render_screen: cannot write %s: %s\n", path.c_str(), cairo_status_to_string(status));
    return false;
  }
  return true;
}

}  // namespace render_screen
