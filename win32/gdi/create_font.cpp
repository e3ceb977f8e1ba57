/*
 * Records the caller's font description as a request in the shared font table and returns a handle
 * to it, while the testing function resolves such a handle and reports the face behind it.
 */
#include <cstdio>
#include <string_view>

#include "gdi/font_engine.h"
#include "gdi/gdi_trace.h"
#include "testing/gdi_testing.h"

using namespace win32;
using namespace win32::gdi;

namespace {

// The platform keeps at most 31 units of a face name.
constexpr size_t max_face_units = 31;

}  // namespace

HFONT WINAPI CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                         DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision,
                         DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName) {
  size_t face_units = 0;
  // The limit is tested before the unit is read, so a 40-unit name gives 31 and nothing past those
  // is touched.
  if (pszFaceName)
    while (face_units < max_face_units && pszFaceName[face_units]) ++face_units;
  // A null name becomes an empty view, the same as an empty string.
  const std::u16string_view face(pszFaceName ? pszFaceName : u"", face_units);
  if (cWidth != 0 || cEscapement != 0 || cOrientation != 0) {
    static bool said = false;
    if (!said) {
      said = true;
      std::fprintf(stderr, "vistrel: CreateFontW draws upright text of the face's own width; "
                           "character width, escapement and orientation are ignored\n");
    }
  }
  // Character set, both precisions and pitch are not stored in the request; they reach only the
  // trace.
  auto font = std::make_unique<Font>();
  font->request.height = cHeight;
  font->request.width = cWidth;
  font->request.escapement = cEscapement;
  font->request.orientation = cOrientation;
  font->request.weight = cWeight;
  // Any nonzero flag counts as set, so 2 means italic just as 1 does.
  font->request.italic = bItalic != 0;
  font->request.underline = bUnderline != 0;
  font->request.strike_out = bStrikeOut != 0;
  font->request.quality = iQuality;
  font->request.face = face;
  // The table takes ownership here and `font` is left null, so the trace below uses the handle and
  // `face`.
  HFONT result = make_handle<HFONT>(tables().fonts.insert(std::move(font)));
  if (tracing())
    trace("CreateFontW",
          {cHeight, cWidth, cEscapement, cOrientation, cWeight, bItalic, bUnderline, bStrikeOut, iCharSet,
           iOutPrecision, iClipPrecision, iQuality, iPitchAndFamily},
          traced(result), face);
  return result;
}

namespace win32::testing {

FontInfo font_info(HFONT font) {
  Font* object = find_font(handle_value(font));
  // An unknown handle and a font that does not resolve both give a default FontInfo.
  if (!object) return {};
  const ResolvedFont* r = resolved(*object);
  if (!r) return {};
  const text::Face& face = r->typeface->primary();
  // Weight and italic come from the resolved font, not from the request.
  return FontInfo{face.family(), face.pixel_size(), face.metrics().ascent, face.metrics().descent, r->weight, r->italic};
}

}  // namespace win32::testing
