/*
 * Hands out the stock icon and cursor handles and turns an icon handle into pixels. LoadIconW and
 * LoadCursorW take a null instance with a few numeric ids and return the handle of an object
 * inserted once into a table for its kind. icon_image looks an icon handle up, has cairo draw the
 * picture the first time a size is asked for, and answers from a cache after that. The tables,
 * handles and cache are function-local statics, each made at its first use.
 */
#include "user/stock_icons.h"

#include <cairo.h>

#include <cmath>
#include <map>
#include <utility>

#include "core/handle_table.h"

namespace win32 {
namespace {

enum class StockImage : uint8_t { application, arrow };

struct StockObject {
  StockImage image;
};

HandleTable<StockObject>& icons() {
  static HandleTable<StockObject> table(ObjectKind::icon);
  return table;
}

HandleTable<StockObject>& cursors() {
  static HandleTable<StockObject> table(ObjectKind::cursor);
  return table;
}

HICON application_icon() {
  static const uint64_t value = icons().insert(std::make_unique<StockObject>(StockObject{StockImage::application}));
  return make_handle<HICON>(value);
}

HCURSOR arrow_cursor() {
  static const uint64_t value = cursors().insert(std::make_unique<StockObject>(StockObject{StockImage::arrow}));
  return make_handle<HCURSOR>(value);
}

// The new sub-path keeps cairo from drawing a line from an earlier current point to the first arc.
// The arcs run clockwise from the top right corner, and cairo joins each to the next with a
// straight side.
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// A small application window: a blue title bar over a white body with a light outline.
void draw_application_glyph(cairo_t* cr, int size) {
  // Everything scales with the size. At 16 the inset is 1, so the body starts at (1, 2) and is 14
  // wide and 12 high; the std::max calls below keep thin parts visible at such sizes.
  double s = size;
  double inset = s / 16.0;
  double x = inset, y = inset + s / 16.0, w = s - 2 * inset, h = s - 2 * inset - s / 8.0;
  double radius = s / 10.0;
  rounded_rect(cr, x, y, w, h, radius);
  cairo_set_source_rgb(cr, 0.98, 0.98, 0.99);
  // Keeps the path, so that the stroke below outlines the same shape.
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, std::max(1.0, s / 24.0));
  cairo_set_source_rgb(cr, 0.35, 0.45, 0.58);
  cairo_stroke(cr);
  double bar = h * 0.28;
  cairo_save(cr);
  rounded_rect(cr, x, y, w, h, radius);
  // The clip cuts the square-cornered bar to the body's rounded corners; cairo_restore lifts it
  // again.
  cairo_clip(cr);
  cairo_rectangle(cr, x, y, w, bar);
  cairo_set_source_rgb(cr, 0.0, 0.47, 0.84);
  cairo_fill(cr);
  cairo_restore(cr);
  // Three content lines suggest a document in the window.
  cairo_set_source_rgb(cr, 0.72, 0.78, 0.86);
  double line = std::max(1.0, s / 16.0);
  for (int i = 0; i < 3; ++i) {
    double ly = y + bar + (h - bar) * (0.25 + 0.22 * i);
    double lw = (w - 4 * inset) * (i == 2 ? 0.6 : 1.0);
    cairo_rectangle(cr, x + 2 * inset, ly, lw, line);
  }
  cairo_fill(cr);
  // Two dots in the title bar stand for its buttons.
  cairo_set_source_rgb(cr, 1, 1, 1);
  double dot = std::max(0.8, bar / 5.0);
  cairo_arc(cr, x + w - 2.2 * dot - inset, y + bar / 2, dot, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_arc(cr, x + w - 5.0 * dot - inset, y + bar / 2, dot, 0, 2 * M_PI);
  cairo_fill(cr);
}

IconImage drawn_image(StockImage, int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  draw_application_glyph(cr, size);
  cairo_destroy(cr);
  // cairo must finish any pending drawing before the pixel data is read directly.
  cairo_surface_flush(surface);
  IconImage image;
  image.size = size;
  image.argb.resize(size_t(size) * size_t(size));
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < size; ++y) {
    // Rows are found by cairo's stride in bytes, which may be larger than four times the width.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < size; ++x) {
      // cairo keeps premultiplied alpha; the icon format is straight.
      uint32_t p = row[x];
      uint32_t a = p >> 24;
      uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (a != 0 && a != 255) {
        // Dividing by alpha undoes the premultiplying: a stored 64 at alpha 128 becomes 64 * 255 /
        // 128 = 127. The cap stops a rounded value from spilling into the next channel.
        r = std::min(255u, r * 255 / a);
        g = std::min(255u, g * 255 / a);
        b = std::min(255u, b * 255 / a);
      }
      image.argb[size_t(y) * size_t(size) + size_t(x)] = a == 0 ? 0 : (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_destroy(surface);
  return image;
}

}  // namespace

bool is_icon(HICON icon) { return icons().get(handle_value(icon)) != nullptr; }

std::optional<IconImage> icon_image(HICON icon, int size) {
  StockObject* object = icons().get(handle_value(icon));
  if (!object || size < min_icon_image_size || size > max_icon_image_size) return std::nullopt;
  // Every window and notification icon shows one of these few pictures, always the same.
  static auto* drawn = new std::map<std::pair<StockImage, int>, IconImage>();
  // An entry is drawn only when it is newly added. The size check above keeps the cache to at most
  // 49 sizes for each image.
  auto [it, fresh] = drawn->try_emplace({object->image, size});
  if (fresh) it->second = drawn_image(object->image, size);
  return it->second;
}

}  // namespace win32

using namespace win32;

HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
  uintptr_t id = reinterpret_cast<uintptr_t>(lpIconName);
  if (!hInstance && (id == 32512 || id == 32517)) return application_icon();
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
  if (!hInstance && reinterpret_cast<uintptr_t>(lpCursorName) == 32512) return arrow_cursor();
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}
