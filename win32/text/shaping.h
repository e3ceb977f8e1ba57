// Shaping: one paragraph of UTF-8 (no line breaks in it) turned into glyphs of a typeface,
// in runs of the face that has their characters, kept as clusters (the smallest pieces of
// text that glyphs belong to) that lines can be broken between. Text runs left to right:
// bidirectional reordering is not done.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "text/typeface.h"

namespace win32::text {

struct ShapedGlyph {
  unsigned index = 0;  // in the face
  int x_offset = 0;    // from the cluster's pen position, whole pixels
  int y_offset = 0;    // down from the baseline
};

struct Cluster {
  unsigned begin = 0;  // bytes of the paragraph [begin, end)
  unsigned end = 0;
  int advance = 0;  // whole pixels, as hinted metrics round each glyph's
  const Face* face = nullptr;
  unsigned first_glyph = 0;  // into ShapedParagraph::glyphs
  unsigned glyph_count = 0;
  bool tab = false;  // advances to the next tab stop instead
};

struct ShapedParagraph {
  std::vector<Cluster> clusters;  // in text order
  std::vector<ShapedGlyph> glyphs;
};

ShapedParagraph shape_paragraph(const Typeface& typeface, std::string_view text);

}  // namespace win32::text
