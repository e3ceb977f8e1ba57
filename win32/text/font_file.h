// A face of a font file, mapped into memory once and read from that one mapping by
// harfbuzz (to shape) and by FreeType through cairo (to draw), at every size. Letting each
// library open the file itself would map it twice and count it twice in the resident set.
#pragma once

#include <cairo.h>
#include <hb.h>

#include <compare>
#include <string>

namespace win32::text {

struct FontFile {
  hb_face_t* hb_face = nullptr;
  cairo_font_face_t* cairo_face = nullptr;
};

// How FreeType is to load the face's glyphs, as fontconfig's configuration chose.
struct GlyphLoading {
  bool autohint = false;
  bool embolden = false;  // a bold drawn from the regular face
  bool embedded_bitmaps = false;
  auto operator<=>(const GlyphLoading&) const = default;
};

// The face `index` of `file`; kept for the life of the process, as the faces in use are
// few. Null when the file cannot be read or is no font.
const FontFile* font_file(const std::string& file, int index, const GlyphLoading& loading);

}  // namespace win32::text
