// The layer's GDI objects and the tables that name them. Every object lives in a
// generation-checked table, so a handle that was deleted, belongs to another kind or was
// never issued reaches nothing. Stock objects and each memory DC's default bitmap live in
// the same tables (SelectObject treats them alike) but are flagged, so they are neither
// deleted nor counted as the program's own objects.
#pragma once

#include <cairo.h>
#include <windows.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "core/handle_table.h"
#include "gdi/window_dc.h"

namespace win32::gdi {

struct ResolvedFont;

struct Brush {
  bool stock = false;
  bool hollow = false;  // NULL_BRUSH: paints nothing
  COLORREF color = 0;
  int selections = 0;  // how many DCs hold it
};

struct Pen {
  bool stock = false;
  int style = PS_SOLID;
  int width = 1;  // device pixels, at least 1
  COLORREF color = 0;
  int selections = 0;
};

// What CreateFontW was given; the face is matched lazily and the match is shared through
// the resolver's cache.
struct FontRequest {
  int height = 0;
  int width = 0;
  int escapement = 0;
  int orientation = 0;
  int weight = FW_NORMAL;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  DWORD quality = DEFAULT_QUALITY;
  std::u16string face;
};

struct Font {
  bool stock = false;
  // A stock font follows the screen's DPI, so its height is recomputed on every use.
  int stock_points = 0;
  FontRequest request;
  std::shared_ptr<const ResolvedFont> resolved;
  int resolved_dpi = 0;
  int selections = 0;
};

// Colour bitmaps are opaque ARGB32 images; monochrome bitmaps use the same layout but
// every pixel is kept pure black or pure white after each drawing operation.
struct Bitmap {
  cairo_surface_t* surface = nullptr;  // owned
  bool monochrome = false;
  // A new bitmap reads as black, but the image is only painted black when first used
  // otherwise than by a fill that covers it whole: a repaint that starts with such a fill
  // then never pays for clearing a large image twice.
  bool fresh = true;
  // The default 1x1 bitmap of a memory DC belongs to that DC and dies with it.
  uint64_t default_of_dc = 0;
  uint64_t selected_in = 0;  // the memory DC that holds it, or 0
  // Copied whole onto a window, a bitmap lends the window its image instead and takes the
  // window's old one: `lent` is the image that holds this bitmap's pixels (a reference),
  // and `surface` gets them back before anything reads or draws on either image.
  cairo_surface_t* lent = nullptr;
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  Bitmap() = default;
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  ~Bitmap();
};

enum class DcKind : uint8_t { memory, window, screen };

struct DeviceContext {
  DcKind kind = DcKind::memory;
  HWND hwnd = nullptr;
  WindowTarget target;  // window DCs only
  uint64_t bitmap = 0;  // memory DCs only: the selected bitmap
  uint64_t default_bitmap = 0;
  uint64_t brush = 0;
  uint64_t pen = 0;
  uint64_t font = 0;
  int bk_mode = OPAQUE;
  COLORREF bk_color = RGB(255, 255, 255);
  COLORREF text_color = RGB(0, 0, 0);
  // One context per DC, made on first use and dropped when the target changes, because
  // creating a cairo context per call costs more than the small fills it draws.
  cairo_t* cr = nullptr;
  DeviceContext() = default;
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;
  ~DeviceContext() {
    if (cr) cairo_destroy(cr);
  }
};

struct Tables {
  HandleTable<DeviceContext> dcs{ObjectKind::dc};
  HandleTable<Bitmap> bitmaps{ObjectKind::bitmap};
  HandleTable<Brush> brushes{ObjectKind::brush};
  HandleTable<Pen> pens{ObjectKind::pen};
  HandleTable<Font> fonts{ObjectKind::font};
  // Handle values of the stock objects, by GetStockObject index; 0 where none exists.
  uint64_t stock[DEFAULT_GUI_FONT + 1] = {};
  size_t stock_brushes = 0;
  size_t stock_pens = 0;
  size_t stock_fonts = 0;
  size_t default_bitmaps = 0;
  // Images lent to windows, and the bitmap each belongs to.
  std::unordered_map<cairo_surface_t*, uint64_t> lent_images;
};

// The process's tables, with the stock objects made on first use.
Tables& tables();

DeviceContext* find_dc(HDC dc);
Bitmap* find_bitmap(uint64_t value);
Brush* find_brush(uint64_t value);
Pen* find_pen(uint64_t value);
Font* find_font(uint64_t value);

// The DC's drawing context: for a memory DC over its selected bitmap, for a window DC over
// the window's image translated to the client origin and clipped; null when it draws
// nowhere. Callers save and restore around the state they change.
cairo_t* context_of(DeviceContext& dc);
// The image a DC draws into and where its client (0, 0) lies in it; null for the screen DC.
// The image holds the DC's pixels, ready to read and draw on.
cairo_surface_t* surface_of(const DeviceContext& dc, int* origin_x, int* origin_y);
// The same image when its pixels will all be replaced: a window's pixels left in the
// display are not fetched back for it.
cairo_surface_t* surface_to_replace(const DeviceContext& dc, int* origin_x, int* origin_y);
// The rectangle, in the DC's coordinates, that drawing may touch (GetClipBox's answer).
RECT clip_box_of(const DeviceContext& dc);
bool is_monochrome(const DeviceContext& dc);
// Gives a bitmap its pixels back from the window it lent its image to.
void take_back_lent(Bitmap& bitmap);
// Finishes a drawing operation: a monochrome target is snapped back to black and white.
void finish_drawing(DeviceContext& dc);

// A new bitmap that reads as opaque black; null when the image cannot be made.
std::unique_ptr<Bitmap> make_bitmap(int width, int height, bool monochrome);
// The bitmap's image, painted black first if it has not been used yet.
cairo_surface_t* prepared_surface(Bitmap& bitmap);
// Makes a new DC hold the stock brush, pen and font that every DC starts with.
void select_defaults(DeviceContext& dc);
// Gives up the DC's hold on everything selected into it, as the DC dies; a memory DC's
// default bitmap is freed with it.
void drop_selections(DeviceContext& dc);
// Adds a DC to the table and answers its handle.
HDC insert_dc(std::unique_ptr<DeviceContext> dc);

// The DPI the process sees: the display's once it has declared itself DPI-aware, 96
// before that or without a display.
int screen_dpi();

inline uint32_t pixel_of(COLORREF color) {
  return 0xFF000000u | (uint32_t(GetRValue(color)) << 16) | (uint32_t(GetGValue(color)) << 8) | GetBValue(color);
}
inline COLORREF colorref_of(uint32_t pixel) {
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}
// Nearest of black and white, as a colour lands on a monochrome bitmap.
inline bool is_light(uint32_t pixel) {
  uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  return r * 299 + g * 587 + b * 114 >= 128000;
}
inline void set_source(cairo_t* cr, COLORREF color) {
  cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
}

}  // namespace win32::gdi
