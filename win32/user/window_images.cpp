// A top-level window's backing image: made to the client area's size, lent to a bitmap
// or exchanged with one while its pixels can be had without it, given back while the
// program sleeps, and its pixels fetched back from the driver when something needs them.
#include "user/window_images.h"

#include <algorithm>
#include <map>
#include <optional>

#include "gdi/idle_memory.h"
#include "user/layer_driver.h"
#include "user/painting.h"

namespace win32 {
namespace {

// Each window DC holds a reference to the image it draws into, so that a window resized
// or destroyed while the program still holds one of its DCs never leaves that DC drawing
// into freed memory; the reference goes when the DC is released.
std::map<uint64_t, cairo_surface_t*>& dc_images() {
  static std::map<uint64_t, cairo_surface_t*> images;
  return images;
}

void paint_window_colour(cairo_surface_t* image) {
  cairo_t* cr = cairo_create(image);
  DWORD c = GetSysColor(COLOR_WINDOW);
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
}

// A window's image held by nothing but the window and one DC: it may change hands without
// anything else seeing it change.
struct SoleImage {
  std::map<uint64_t, cairo_surface_t*>::iterator dc_entry;
  Window* root;
  cairo_surface_t* image;
};

std::optional<SoleImage> sole_image(HDC dc) {
  auto it = dc_images().find(handle_value(dc));
  if (it == dc_images().end()) return std::nullopt;
  Window* root = peek_window(root_of(gdi::window_of_dc(dc)));
  // Two references, the window's and this DC's.
  if (!root || root->image.get() != it->second || cairo_surface_get_reference_count(it->second) != 2)
    return std::nullopt;
  return SoleImage{it, root, it->second};
}

// Puts `replacement` in the window and the DC; the window's reference to the image it
// held goes to the caller with it.
cairo_surface_t* hand_over(const SoleImage& held, cairo_surface_t* replacement, Window::Pixels pixels) {
  held.dc_entry->second = cairo_surface_reference(replacement);
  cairo_surface_destroy(held.image);
  held.root->image.release();
  held.root->image.reset(cairo_surface_reference(replacement));
  held.root->pixels = pixels;
  return held.image;
}

// A window lends its image to a bitmap only while its pixels can be had without it: the
// driver holds every one of them as last presented, or the window has not drawn yet.
cairo_surface_t* park_image(HDC dc, cairo_surface_t* spare) {
  std::optional<SoleImage> held = sole_image(dc);
  if (!held) return nullptr;
  Window& root = *held->root;
  if (root.pixels == Window::Pixels::window_colour) return hand_over(*held, spare, Window::Pixels::window_colour);
  // Already away (the window slept and was drawn into since): its image holds nothing.
  if (root.pixels == Window::Pixels::in_driver) return hand_over(*held, spare, Window::Pixels::in_driver);
  if (root.pixels != Window::Pixels::in_image || !rect_empty(root.unpresented) || !root.surface) return nullptr;
  Driver* driver = layer_driver();
  if (!driver || !driver->holds_presented(root.surface, cairo_image_surface_get_width(held->image),
                                          cairo_image_surface_get_height(held->image)))
    return nullptr;
  return hand_over(*held, spare, Window::Pixels::in_driver);
}

void unpark_image(cairo_surface_t* image) {
  for (HWND hwnd : user_state().top_levels)
    if (Window* w = peek_window(hwnd); w && w->pixels != Window::Pixels::in_image && w->image.get() == image)
      unpark(*w);
}

// A window takes the image GDI offers in place of its own when the DC is the only thing
// drawing into that image besides the window itself; see gdi::WindowTarget.
cairo_surface_t* exchange_image(HDC dc, cairo_surface_t* replacement) {
  std::optional<SoleImage> held = sole_image(dc);
  return held ? hand_over(*held, replacement, Window::Pixels::in_image) : nullptr;
}

}  // namespace

void lend_image_through(gdi::WindowTarget& target) {
  target.exchange = exchange_image;
  target.park = park_image;
  target.unpark = unpark_image;
}

void hold_dc_image(HDC dc, cairo_surface_t* image) { dc_images()[handle_value(dc)] = cairo_surface_reference(image); }

void drop_dc_image(HDC dc) {
  auto it = dc_images().find(handle_value(dc));
  if (it == dc_images().end()) return;
  cairo_surface_destroy(it->second);
  dc_images().erase(it);
}

void unpark(Window& root) {
  const Window::Pixels pixels = root.pixels;
  if (pixels == Window::Pixels::in_image) return;
  if (!root.image) fit_backing_image(root);
  root.pixels = Window::Pixels::in_image;
  cairo_surface_t* image = root.image.get();
  if (pixels == Window::Pixels::window_colour) {
    paint_window_colour(image);
    return;
  }
  cairo_surface_flush(image);
  Driver* driver = layer_driver();
  if (driver && driver->read_presented(root.surface, reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image)),
                                       cairo_image_surface_get_width(image), cairo_image_surface_get_height(image),
                                       cairo_image_surface_get_stride(image))) {
    cairo_surface_mark_dirty(image);
    return;
  }
  // The display lost them; the window paints itself again, as after a resize.
  paint_window_colour(image);
  invalidate_window(root.hwnd, nullptr, true);
}

void fit_backing_image(Window& root) {
  int width = std::max<LONG>(1, root.client.right - root.client.left);
  int height = std::max<LONG>(1, root.client.bottom - root.client.top);
  if (!root.image && root.pixels == Window::Pixels::in_driver) {
    // Given back while the program slept: an image that nothing has touched stands in, and
    // the pixels stay in the driver until something needs them. If the window was resized
    // meanwhile, the driver no longer has them at this size and the window paints again.
    root.image.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    return;
  }
  if (root.image && cairo_image_surface_get_width(root.image.get()) == width &&
      cairo_image_surface_get_height(root.image.get()) == height)
    return;
  unpark(root);
  // Every pixel of the image is painted before anything shows it, so a kept one will do.
  CairoSurfacePtr image(gdi::take_pooled_image(width, height));
  if (!image) image.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  // Until the window paints, it shows its window colour, never transparent pixels; a new
  // window's image is painted so only when something needs its pixels, which a first
  // paint that fills the whole window through a bitmap never does.
  if (root.image) {
    paint_window_colour(image.get());
    cairo_t* cr = cairo_create(image.get());
    cairo_set_source_surface(cr, root.image.get(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
  } else {
    root.pixels = Window::Pixels::window_colour;
  }
  root.image = std::move(image);
}

bool park_idle_windows() {
  Driver* driver = layer_driver();
  if (!driver || !driver->holds_presented_elsewhere()) return false;
  bool parked = false;
  for (HWND hwnd : user_state().top_levels) {
    Window* w = peek_window(hwnd);
    // The window's own reference only: no DC draws into the image and no bitmap has it.
    if (!w || !w->image || w->pixels != Window::Pixels::in_image || !rect_empty(w->unpresented) || !w->surface ||
        cairo_surface_get_reference_count(w->image.get()) != 1)
      continue;
    if (!driver->holds_presented(w->surface, cairo_image_surface_get_width(w->image.get()),
                                 cairo_image_surface_get_height(w->image.get())))
      continue;
    w->image.reset();
    w->pixels = Window::Pixels::in_driver;
    parked = true;
  }
  return parked;
}

}  // namespace win32
