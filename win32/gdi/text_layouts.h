// Shaped text, cached. DrawTextW is called with the same few strings on every repaint, and
// shaping costs far more than drawing, so layouts are kept per (font, text, format, width)
// in a bounded least-recently-used cache, as the platform caches glyph runs.
#pragma once

#include "gdi/font_engine.h"
#include "text/text_layout.h"

#include <string_view>

namespace win32::gdi {

// The format bits that change the shaping.
constexpr UINT layout_format_bits = DT_CENTER | DT_RIGHT | DT_WORDBREAK | DT_SINGLELINE | DT_NOPREFIX;

// `wrap_width` is the width to break lines at, or -1 for no breaking. The answer stays
// valid until the next call.
const text::TextLayout& shaped_text(const ResolvedFont& font, std::u16string_view text, UINT format, int wrap_width);

}  // namespace win32::gdi
