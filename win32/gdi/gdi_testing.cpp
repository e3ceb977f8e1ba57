/*
 * Lets tests see the layer from outside: how many objects the program still holds, recorded calls
 * as readable text, and the colours a bitmap or DC contains. The pixel readers turn a handle into
 * its object, obtain the image through the same functions that drawing uses, and flush it before
 * touching its memory. A handle that names nothing yields an empty result or CLR_INVALID.
 */
#include "testing/gdi_testing.h"

#include <cstdio>
#include <ostream>

#include "gdi/gdi_objects.h"

namespace win32::testing {

GdiCounts gdi_live_objects() {
  gdi::Tables& t = gdi::tables();
  GdiCounts counts;
  counts.dcs = t.dcs.live();
  // The default bitmaps of memory DCs share this table with the program's own, so their tally
  // comes off; stock objects come off the counts below likewise.
  counts.bitmaps = t.bitmaps.live() - t.default_bitmaps;
  counts.brushes = t.brushes.live() - t.stock_brushes;
  counts.pens = t.pens.live() - t.stock_pens;
  counts.fonts = t.fonts.live() - t.stock_fonts;
  return counts;
}

std::ostream& operator<<(std::ostream& out, const GdiCounts& c) {
  return out << "{dcs " << c.dcs << ", bitmaps " << c.bitmaps << ", brushes " << c.brushes << ", pens " << c.pens
             << ", fonts " << c.fonts << "}";
}

namespace {

// Printable ASCII as it is; everything else, quotes and backslashes as \u escapes.
std::string escaped(const std::u16string& text) {
  std::string out;
  for (char16_t unit : text) {
    if (unit < 0x80 && unit >= 0x20 && unit != '"' && unit != '\\') {
      out += char(unit);
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", unsigned(unit));
      out += buffer;
    }
  }
  return out;
}

std::string number(int64_t value) {
  char buffer[32];
  // Handle values are large; hexadecimal keeps them readable.
  if (value > 0xFFFFFFFFll || value < -0xFFFFFFFFll)
    std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(value));
  else
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
  return buffer;
}

}  // namespace

std::string to_string(const GdiCall& call) {
  std::string out = std::string(call.function) + "(";
  for (size_t i = 0; i < call.args.size(); ++i) out += (i ? ", " : "") + number(call.args[i]);
  // These two show their text even when it is empty, as u"". Arguments 1 and 2 with the text Hi
  // and the result 16 end as (1, 2, u"Hi") -> 16.
  if (!call.text.empty() || call.function == "DrawTextW" || call.function == "CreateFontW")
    out += std::string(call.args.empty() ? "" : ", ") + "u\"" + escaped(call.text) + "\"";
  return out + ") -> " + number(call.result);
}

std::string to_string(const std::vector<GdiCall>& calls) {
  std::string out;
  for (const GdiCall& call : calls) out += to_string(call) + "\n";
  return out;
}

void PrintTo(const GdiCall& call, std::ostream* out) { *out << to_string(call); }

namespace {

// The rectangle must lie inside the image, since only an empty size is caught here; both callers
// derive it from the image's own dimensions.
Pixels read_surface(cairo_surface_t* surface, int x0, int y0, int width, int height) {
  Pixels out;
  if (!surface || width <= 0 || height <= 0) return out;
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  out.width = width;
  out.height = height;
  out.rgb.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    // The stride counts bytes, so the row is found on the byte pointer before the cast to whole
    // pixels.
    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y0 + y) * size_t(stride));
    // Dropping the top byte leaves 0xRRGGBB: opaque blue, 0xFF0000FF, is stored as 0x0000FF.
    for (int x = 0; x < width; ++x) out.rgb[size_t(y) * size_t(width) + size_t(x)] = row[x0 + x] & 0x00FFFFFFu;
  }
  return out;
}

}  // namespace

Pixels bitmap_pixels(HBITMAP bitmap) {
  gdi::Bitmap* object = gdi::find_bitmap(handle_value(bitmap));
  if (!object) return {};
  return read_surface(gdi::prepared_surface(*object), 0, 0, object->width(), object->height());
}

Pixels dc_pixels(HDC dc) {
  gdi::DeviceContext* object = gdi::find_dc(dc);
  if (!object) return {};
  int ox = 0, oy = 0;
  cairo_surface_t* surface = gdi::surface_of(*object, &ox, &oy);
  if (!surface) return {};
  // The DC's area starts at its client origin and reaches as far as the image does.
  int width = cairo_image_surface_get_width(surface) - ox;
  // An origin beyond the far edge makes a size negative (100 wide with ox 120 gives -20), which
  // read_surface answers with no pixels.
  int height = cairo_image_surface_get_height(surface) - oy;
  if (ox < 0 || oy < 0) return {};
  return read_surface(surface, ox, oy, width, height);
}

COLORREF dc_pixel(HDC dc, int x, int y) {
  gdi::DeviceContext* object = gdi::find_dc(dc);
  if (!object) return CLR_INVALID;
  int ox = 0, oy = 0;
  cairo_surface_t* surface = gdi::surface_of(*object, &ox, &oy);
  if (!surface) return CLR_INVALID;
  // The bounds apply to the image, not the client area: with ox 8, an x of -3 reads column 5.
  int sx = ox + x, sy = oy + y;
  if (sx < 0 || sy < 0 || sx >= cairo_image_surface_get_width(surface) || sy >= cairo_image_surface_get_height(surface))
    return CLR_INVALID;
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  uint32_t pixel = reinterpret_cast<const uint32_t*>(data + size_t(sy) * size_t(cairo_image_surface_get_stride(surface)))[sx];
  // COLORREF keeps red in the low byte, so a red pixel answers 0x0000FF here but 0xFF0000 in
  // Pixels.
  return gdi::colorref_of(pixel);
}

}  // namespace win32::testing
