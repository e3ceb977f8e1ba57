/*
 * Owns the process's GDI object tables and turns a DC into something that can be drawn on. Handles
 * are looked up in the tables, the DC's kind selects a bitmap's or a window's image, and
 * context_of wraps that image in a cairo context kept on the DC. Before a window image is handed
 * out, pixels lent by a bitmap are taken back. Drawing code calls finish_drawing afterwards so
 * that monochrome bitmaps hold only black and white.
 */
#include <algorithm>

#include "driver/driver.h"
#include "gdi/gdi_objects.h"
#include "gdi/process_dpi.h"

namespace win32::gdi {
namespace {

// The table owns the brush and the stock array keeps only its handle value. The counter must rise
// with each insert, because the live-object counts subtract it.
void add_stock_brush(Tables& t, int index, COLORREF color, bool hollow) {
  auto brush = std::make_unique<Brush>();
  brush->stock = true;
  brush->hollow = hollow;
  brush->color = color;
  t.stock[index] = t.brushes.insert(std::move(brush));
  ++t.stock_brushes;
}

void add_stock_pen(Tables& t, int index, int style, COLORREF color) {
  auto pen = std::make_unique<Pen>();
  pen->stock = true;
  pen->style = style;
  pen->color = color;
  t.stock[index] = t.pens.insert(std::move(pen));
  ++t.stock_pens;
}

// The request's height stays 0 here; it is derived from the points when the font is resolved. At
// 96 DPI, 8 points become (8 * 96 + 36) / 72 = 11, stored as -11 to mean the em size.
void add_stock_font(Tables& t, int index, const char16_t* face, int points, int weight) {
  auto font = std::make_unique<Font>();
  font->stock = true;
  font->stock_points = points;
  font->request.weight = weight;
  font->request.quality = DEFAULT_QUALITY;
  font->request.face = face;
  t.stock[index] = t.fonts.insert(std::move(font));
  ++t.stock_fonts;
}

}  // namespace

Tables& tables() {
  // The initializer runs once, on the first call, so the stock handles exist before any lookup can
  // use them.
  static Tables* instance = [] {
    // Intentionally immortal: programs may release DCs from static destructors, after a
    // function-local table would already be gone.
    auto* t = new Tables();
    add_stock_brush(*t, WHITE_BRUSH, RGB(255, 255, 255), false);
    add_stock_brush(*t, LTGRAY_BRUSH, RGB(192, 192, 192), false);
    add_stock_brush(*t, GRAY_BRUSH, RGB(128, 128, 128), false);
    add_stock_brush(*t, DKGRAY_BRUSH, RGB(64, 64, 64), false);
    add_stock_brush(*t, BLACK_BRUSH, RGB(0, 0, 0), false);
    add_stock_brush(*t, NULL_BRUSH, RGB(0, 0, 0), true);
    add_stock_pen(*t, WHITE_PEN, PS_SOLID, RGB(255, 255, 255));
    add_stock_pen(*t, BLACK_PEN, PS_SOLID, RGB(0, 0, 0));
    add_stock_pen(*t, NULL_PEN, PS_NULL, RGB(0, 0, 0));
    // The system font is the platform's bold bitmap face of old; its name falls through the
    // substitution list like any face the system lacks.
    add_stock_font(*t, SYSTEM_FONT, u"System", 10, FW_BOLD);
    add_stock_font(*t, DEFAULT_GUI_FONT, u"MS Shell Dlg", 8, FW_NORMAL);
    return t;
  }();
  return *instance;
}

DeviceContext* find_dc(HDC dc) { return tables().dcs.get(handle_value(dc)); }
Bitmap* find_bitmap(uint64_t value) { return tables().bitmaps.get(value); }
Brush* find_brush(uint64_t value) { return tables().brushes.get(value); }
Pen* find_pen(uint64_t value) { return tables().pens.get(value); }
Font* find_font(uint64_t value) { return tables().fonts.get(value); }

// For callers that need the existing pixels: unpark runs after any lent image has been returned,
// on the surface about to be read or drawn on.
cairo_surface_t* surface_of(const DeviceContext& dc, int* origin_x, int* origin_y) {
  cairo_surface_t* surface = surface_to_replace(dc, origin_x, origin_y);
  if (surface && dc.kind == DcKind::window && dc.target.unpark) dc.target.unpark(surface);
  return surface;
}

// Both origins are written even when the result is null. A memory DC goes through
// prepared_surface, so a fresh bitmap is painted black here unless its flag was cleared
// beforehand.
cairo_surface_t* surface_to_replace(const DeviceContext& dc, int* origin_x, int* origin_y) {
  *origin_x = 0;
  *origin_y = 0;
  switch (dc.kind) {
    case DcKind::memory: {
      Bitmap* bitmap = find_bitmap(dc.bitmap);
      return bitmap ? prepared_surface(*bitmap) : nullptr;
    }
    case DcKind::window: {
      *origin_x = dc.target.origin_x;
      *origin_y = dc.target.origin_y;
      dc.target.touched = true;
      // Whatever is about to read or draw on a window's image, the bitmap that lent it
      // takes its pixels back first.
      auto& lent = tables().lent_images;
      // Windows that borrow nothing are the quick case; the map is searched only while some image
      // is lent.
      if (!lent.empty())
        if (auto it = lent.find(dc.target.surface); it != lent.end())
          if (Bitmap* owner = find_bitmap(it->second)) take_back_lent(*owner);
      return dc.target.surface;
    }
    case DcKind::screen:
      return nullptr;
  }
  return nullptr;
}

cairo_t* context_of(DeviceContext& dc) {
  // A cached context skips surface lookup altogether, so it must be dropped whenever the DC's
  // target changes.
  if (dc.cr) return dc.cr;
  int ox = 0, oy = 0;
  cairo_surface_t* surface = surface_of(dc, &ox, &oy);
  if (!surface) return nullptr;
  cairo_t* cr = cairo_create(surface);
  // cairo_create reports failure through the status and still returns an object, which has to be
  // destroyed.
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    return nullptr;
  }
  if (dc.kind == DcKind::window) {
    // The translation comes first because the clip is in client coordinates.
    cairo_translate(cr, ox, oy);
    const RECT& c = dc.target.clip;
    // An inverted clip becomes an empty one, which lets nothing be drawn.
    cairo_rectangle(cr, c.left, c.top, std::max<LONG>(0, c.right - c.left), std::max<LONG>(0, c.bottom - c.top));
    cairo_clip(cr);
  }
  dc.cr = cr;
  return cr;
}

RECT clip_box_of(const DeviceContext& dc) {
  switch (dc.kind) {
    case DcKind::memory: {
      Bitmap* bitmap = find_bitmap(dc.bitmap);
      if (!bitmap) return RECT{0, 0, 0, 0};
      return RECT{0, 0, bitmap->width(), bitmap->height()};
    }
    case DcKind::window: {
      const RECT& c = dc.target.clip;
      int sw = cairo_image_surface_get_width(dc.target.surface);
      int sh = cairo_image_surface_get_height(dc.target.surface);
      // The image's edges are moved into client coordinates before intersecting. With origin 10,
      // an image 200 wide and a clip from -20 to 300, the result runs from -10 to 190.
      RECT r{std::max<LONG>(c.left, -dc.target.origin_x), std::max<LONG>(c.top, -dc.target.origin_y),
             std::min<LONG>(c.right, sw - dc.target.origin_x), std::min<LONG>(c.bottom, sh - dc.target.origin_y)};
      if (r.right <= r.left || r.bottom <= r.top) return RECT{0, 0, 0, 0};
      return r;
    }
    case DcKind::screen: {
      Driver* driver = display_driver();
      if (!driver) return RECT{0, 0, 0, 0};
      ScreenRect s = driver->primary_screen();
      return RECT{0, 0, s.width(), s.height()};
    }
  }
  return RECT{0, 0, 0, 0};
}

bool is_monochrome(const DeviceContext& dc) {
  if (dc.kind != DcKind::memory) return false;
  Bitmap* bitmap = find_bitmap(dc.bitmap);
  return bitmap && bitmap->monochrome;
}

// Rewrites the whole bitmap, not just the area drawn. By is_light's weights, grey 128 reaches
// exactly 128000 and turns white, while grey 127 gives 127000 and turns black.
void finish_drawing(DeviceContext& dc) {
  if (!is_monochrome(dc)) return;
  Bitmap* bitmap = find_bitmap(dc.bitmap);
  // Cairo needs a flush before its pixels are accessed directly, and mark_dirty after they are
  // changed.
  cairo_surface_flush(bitmap->surface);
  unsigned char* data = cairo_image_surface_get_data(bitmap->surface);
  int stride = cairo_image_surface_get_stride(bitmap->surface);
  for (int y = 0; y < bitmap->height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < bitmap->width(); ++x) row[x] = is_light(row[x]) ? 0xFFFFFFFFu : 0xFF000000u;
  }
  cairo_surface_mark_dirty(bitmap->surface);
}

int screen_dpi() { return effective_dpi(); }

}  // namespace win32::gdi
