#include "driver/wayland/wayland_cursor.h"

#include <cstdlib>

namespace win32 {
namespace {

constexpr int default_size = 24;

int theme_size() {
  const char* size = std::getenv("XCURSOR_SIZE");
  int value = size ? std::atoi(size) : 0;
  return value > 0 && value <= 256 ? value : default_size;
}

}  // namespace

WaylandCursor::WaylandCursor(wl_compositor* compositor, wl_shm* shm, int32_t scale) : scale_(scale) {
  theme_ = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), theme_size() * scale, shm);
  if (!theme_) return;
  wl_cursor* cursor = wl_cursor_theme_get_cursor(theme_, "left_ptr");
  if (!cursor) cursor = wl_cursor_theme_get_cursor(theme_, "default");
  if (!cursor || cursor->image_count == 0) return;
  image_ = cursor->images[0];
  // A theme without the size asked for gives its nearest, which may not divide by the
  // scale; such an image is shown unscaled rather than refused by the compositor.
  if (image_->width % uint32_t(scale_) || image_->height % uint32_t(scale_)) scale_ = 1;
  surface_ = wl_compositor_create_surface(compositor);
  wl_surface_set_buffer_scale(surface_, scale_);
  wl_surface_attach(surface_, wl_cursor_image_get_buffer(image_), 0, 0);
  wl_surface_damage_buffer(surface_, 0, 0, int32_t(image_->width), int32_t(image_->height));
  wl_surface_commit(surface_);
}

WaylandCursor::~WaylandCursor() {
  if (surface_) wl_surface_destroy(surface_);
  if (theme_) wl_cursor_theme_destroy(theme_);
}

void WaylandCursor::show(wl_pointer* pointer, uint32_t serial) {
  if (!surface_) return;
  wl_pointer_set_cursor(pointer, serial, surface_, int32_t(image_->hotspot_x) / scale_,
                        int32_t(image_->hotspot_y) / scale_);
}

}  // namespace win32
