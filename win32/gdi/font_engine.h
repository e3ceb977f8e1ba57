// The layer's font engine: one private pango font map over fontconfig, one pango context
// per kind of anti-aliasing, and the resolution of CreateFontW requests to pango fonts,
// cached the way the platform's font mapper caches them.
#pragma once

// The layer's headers come before pango's: glib defines TRUE and FALSE only where they are
// not yet defined.
#include "gdi/gdi_objects.h"

#include <pango/pangocairo.h>

#include <cstdint>
#include <memory>
#include <string>

namespace win32::gdi {

struct ResolvedFont {
  uint64_t id = 0;  // unique for the process's lifetime, for cache keys
  PangoFontDescription* description = nullptr;  // owned
  PangoContext* context = nullptr;               // not owned: the engine's, per anti-aliasing
  std::string family;                            // the family pango actually draws with
  double em_pixels = 0;
  int ascent = 0;
  int descent = 0;
  int weight = FW_NORMAL;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  ResolvedFont() = default;
  ResolvedFont(const ResolvedFont&) = delete;
  ResolvedFont& operator=(const ResolvedFont&) = delete;
  ~ResolvedFont() {
    if (description) pango_font_description_free(description);
  }
};

// Makes the font map, and with it starts fontconfig loading its configuration, which pango
// does on a thread of its own; called for the screen DC, which a program asks for before it
// creates its windows, so that the loading overlaps their creation instead of the first text.
void prepare_font_engine();

// The family that a face name is drawn in: the face itself when fontconfig has it, else the
// first installed entry of the substitution list; empty when none is installed (fontconfig
// then picks its default sans).
std::string family_for_face(const std::u16string& face);

// The resolved font of a request; requests that differ only in what does not change the
// glyphs share one.
std::shared_ptr<const ResolvedFont> resolve_font(const FontRequest& request);

// The font a DC draws text with (its selected font, resolved).
const ResolvedFont& font_of(DeviceContext& dc);
// A font object's resolution, made on its first use; a stock font's is made again when
// the screen's DPI has changed since.
const ResolvedFont* resolved(Font& font);

}  // namespace win32::gdi
