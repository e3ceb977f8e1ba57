// The testing interface of win32/testing/user_testing.h: what the headless screen shows,
// read from the driver (its surfaces and presented pixels) rather than from the layer's own
// lists, so that what the layer forgot still shows.
#include "testing/user_testing.h"

#include "user/painting.h"
#include "user/popup_menu.h"
#include "user/user_testing_headless.h"

namespace win32::testing {

namespace {

// Reads back what the headless driver holds, its surfaces, their pixels and the cursor, and
// matches surfaces to window handles through hwnd_of_surface. Functions with an optional result
// answer nothing when the driver, window, menu or surface they need is absent, or the point lies
// outside. Both pixel readers turn their point into an offset from the surface's client corner,
// check it against the stored size and return the colour alone. holds_window_image and
// foreground_window ask the layer instead.
SurfaceInfo info_of(HWND hwnd, const HeadlessDriver::Surface& s) {
  SurfaceInfo info;
  info.hwnd = hwnd;
  info.shown = s.state != ShowState::hidden;
  info.minimized = s.state == ShowState::minimized;
  info.active = s.active;
  info.frame = to_rect(s.params.frame);
  info.client = to_rect(s.params.client);
  info.title = s.params.title;
  info.class_name = s.params.class_name;
  info.owner = hwnd_of_surface(s.params.owner);
  info.presents = s.present_count;
  for (const IconImage& image : s.icon) {
    int opaque = 0;
    // Adds one for each fully opaque pixel: 0xFF112233 counts, 0x80112233 does not.
    for (uint32_t p : image.argb) opaque += (p >> 24) == 0xFF;
    info.icon.push_back({image.size, opaque});
  }
  return info;
}

}  // namespace

// Uses the window's own surface, not its root's, so a child window has no answer.
std::optional<SurfaceInfo> surface_of(HWND hwnd) {
  HeadlessDriver* d = headless();
  Window* w = peek_window(hwnd);
  if (!d || !w || !w->surface) return std::nullopt;
  const HeadlessDriver::Surface* s = d->surface(w->surface);
  // The layer may still hold an id the driver no longer knows.
  if (!s) return std::nullopt;
  return info_of(hwnd, *s);
}

std::vector<SurfaceInfo> top_level_surfaces() {
  // What the display holds, not the layer's own list: a surface the layer forgot to destroy
  // is still a window on the user's screen.
  std::vector<SurfaceInfo> out;
  HeadlessDriver* d = headless();
  if (!d) return out;
  // Popup surfaces are left out. A surface that no window claims is listed with a null handle.
  for (const auto& [id, s] : d->surfaces())
    if (s.params.kind == SurfaceKind::top_level) out.push_back(info_of(hwnd_of_surface(id), s));
  return out;
}

// Null entries stand for surfaces without a window, as in top_level_surfaces.
std::vector<HWND> top_level_surface_windows() {
  std::vector<HWND> out;
  HeadlessDriver* d = headless();
  if (!d) return out;
  for (const auto& [id, s] : d->surfaces())
    if (s.params.kind == SurfaceKind::top_level) out.push_back(hwnd_of_surface(id));
  return out;
}

std::optional<uint32_t> popup_menu_pixel(POINT screen) {
  HeadlessDriver* d = headless();
  std::optional<PopupMenuInfo> menu = shown_popup_menu();
  if (!d || !menu) return std::nullopt;
  const HeadlessDriver::Surface* s = d->surface(d->grabbing_popup());
  if (!s) return std::nullopt;
  // With the client corner at (200, 100), the screen point (205, 103) is pixel (5, 3); in a
  // surface 120 wide that is index 3 * 120 + 5 = 365.
  int x = screen.x - s->params.client.left, y = screen.y - s->params.client.top;
  // Must precede the indexing, where a negative coordinate cast to size_t would become huge.
  if (x < 0 || y < 0 || x >= s->pixels_width || y >= s->pixels_height) return std::nullopt;
  return s->pixels[size_t(y) * size_t(s->pixels_width) + size_t(x)] & 0xFFFFFFu;
}

POINT cursor_pos() {
  HeadlessDriver* d = headless();
  // Without a headless driver the answer is (0, 0), which is also a possible cursor position.
  if (!d) return POINT{};
  ScreenPoint p = d->cursor_position();
  return POINT{p.x, p.y};
}

// False once park_idle_windows has given the image back, though the window is still on the screen.
bool holds_window_image(HWND hwnd) {
  Window* root = peek_window(root_of(hwnd));
  return root && root->image != nullptr;
}

std::optional<uint32_t> presented_pixel(HWND hwnd, POINT client) {
  HeadlessDriver* d = headless();
  Window* root = peek_window(root_of(hwnd));
  if (!d || !root || !root->surface || !peek_window(hwnd)) return std::nullopt;
  const HeadlessDriver::Surface* s = d->surface(root->surface);
  // Before the first present there is no shown pixel to report.
  if (!s || s->present_count == 0) return std::nullopt;
  Window* w = peek_window(hwnd);
  // The point must lie in this window's own client area, or a child would report pixels of its
  // parent or siblings.
  RECT bounds = client_bounds(*w);
  if (client.x < bounds.left || client.y < bounds.top || client.x >= bounds.right || client.y >= bounds.bottom)
    return std::nullopt;
  POINT origin = client_origin_in_root(hwnd);
  int x = origin.x + client.x, y = origin.y + client.y;
  // A second check is needed because a child may reach past its root's client area, and the stored
  // pixels have their own size.
  if (x < 0 || y < 0 || x >= s->pixels_width || y >= s->pixels_height) return std::nullopt;
  return s->pixels[size_t(y) * size_t(s->pixels_width) + size_t(x)] & 0xFFFFFFu;
}

HWND foreground_window() { return GetForegroundWindow(); }

}  // namespace win32::testing
