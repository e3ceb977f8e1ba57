// The pointer's image over the program's surfaces: the arrow of the user's cursor theme
// (XCURSOR_THEME, XCURSOR_SIZE) at the process's scale, through libwayland-cursor, which
// falls back to a built-in arrow when no theme is installed.
#pragma once

#include <wayland-client.h>
#include <wayland-cursor.h>

namespace win32 {

class WaylandCursor {
 public:
  WaylandCursor(wl_compositor* compositor, wl_shm* shm, int32_t scale);
  ~WaylandCursor();
  WaylandCursor(const WaylandCursor&) = delete;
  WaylandCursor& operator=(const WaylandCursor&) = delete;

  // Shows the arrow for the pointer that just entered a surface with this serial.
  void show(wl_pointer* pointer, uint32_t serial);

 private:
  int32_t scale_;
  wl_cursor_theme* theme_ = nullptr;
  wl_cursor_image* image_ = nullptr;
  wl_surface* surface_ = nullptr;
};

}  // namespace win32
