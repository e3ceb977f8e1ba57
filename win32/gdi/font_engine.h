// The resolution of CreateFontW requests to the layer's typefaces (text/), cached the way
// the platform's font mapper caches them: the face name through a substitution list, the
// height as an em or a cell size, the weight, the slant and the kind of anti-aliasing.
#pragma once

#include "gdi/gdi_objects.h"
#include "text/typeface.h"

#include <cstdint>
#include <memory>
#include <string>

namespace win32::gdi {

struct ResolvedFont {
  uint64_t id = 0;  // unique for the process's lifetime, for cache keys
  // Its primary face tells the family actually drawn with, the em and the line metrics.
  std::shared_ptr<const text::Typeface> typeface;
  int weight = FW_NORMAL;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
};

// Starts fontconfig loading its configuration on a thread of its own; called for the
// screen DC, which a program asks for before it creates its windows, so that the loading
// overlaps their creation instead of the first text.
void prepare_font_engine();

// The family that a face name is drawn in: the face itself when fontconfig has it, else the
// first installed entry of the substitution list; when none is installed, fontconfig's
// alias for its default sans.
std::string family_for_face(const std::u16string& face);

// The resolved font of a request; requests that differ only in what does not change the
// glyphs share one. Null only when fontconfig finds no face at all.
std::shared_ptr<const ResolvedFont> resolve_font(const FontRequest& request);

// The font a DC draws text with (its selected font, resolved); null as resolve_font.
const ResolvedFont* font_of(DeviceContext& dc);
// A font object's resolution, made on its first use; a stock font's is made again when
// the screen's DPI has changed since.
const ResolvedFont* resolved(Font& font);

}  // namespace win32::gdi
