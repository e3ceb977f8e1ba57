#include "text/face.h"

#include <hb-ot.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "text/font_file.h"

namespace win32::text {
namespace {

hb_position_t ot_metric(hb_font_t* font, hb_ot_metrics_tag_t tag, hb_position_t fallback) {
  hb_position_t value = 0;
  return hb_ot_metrics_get_position(font, tag, &value) ? value : fallback;
}

// A line of `size` (26.6) whose top is `top` (26.6, down from the baseline), snapped to
// whole pixels so that it is drawn sharp: at least one pixel thick.
std::pair<int, int> snapped_line(double top, double size) {
  int thickness = std::max(1, int(std::lround(size / 64)));
  return {int(std::lround(top / 64)), thickness};
}

LineMetrics metrics_of(hb_font_t* font, double pixel_size) {
  LineMetrics m;
  hb_font_extents_t extents{};
  hb_font_get_h_extents(font, &extents);
  // Hinted metrics round the extents out to whole pixels.
  m.ascent = int(std::ceil(extents.ascender / 64.0));
  m.descent = int(std::ceil(-extents.descender / 64.0));
  const hb_position_t em = hb_position_t(pixel_size * 64);
  // OpenType measures these upwards from the baseline; lines are laid out downwards.
  hb_position_t under_offset = ot_metric(font, HB_OT_METRICS_TAG_UNDERLINE_OFFSET, -em / 10);
  hb_position_t under_size = ot_metric(font, HB_OT_METRICS_TAG_UNDERLINE_SIZE, em / 14);
  std::tie(m.underline_top, m.underline_thickness) = snapped_line(-under_offset, under_size);
  hb_position_t strike_offset = ot_metric(font, HB_OT_METRICS_TAG_STRIKEOUT_OFFSET, em * 3 / 10);
  hb_position_t strike_size = ot_metric(font, HB_OT_METRICS_TAG_STRIKEOUT_SIZE, under_size);
  std::tie(m.strike_top, m.strike_thickness) = snapped_line(-strike_offset, strike_size);
  return m;
}

bool pattern_bool(FcPattern* pattern, const char* object, bool fallback) {
  FcBool value = fallback;
  return FcPatternGetBool(pattern, object, 0, &value) == FcResultMatch ? value != FcFalse : fallback;
}

}  // namespace

cairo_font_options_t* make_font_options(Antialias antialias) {
  cairo_font_options_t* options = cairo_font_options_create();
  // Grey-scale anti-aliasing only: colour fringes would make text colours depend on the
  // glyph's position. Slight hinting with hinted metrics keeps stems and baselines on
  // whole pixels, so small UI text stays crisp.
  cairo_font_options_set_antialias(options, antialias == Antialias::gray ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  return options;
}

std::unique_ptr<Face> Face::open(FcPattern* pattern, double pixel_size, Antialias antialias) {
  std::unique_ptr<Face> face(new Face());
  face->pattern_ = pattern;  // released by the destructor from here on
  face->pixel_size_ = pixel_size;
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
  FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
  FcChar8* family = nullptr;
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch)
    face->family_ = reinterpret_cast<const char*>(family);
  FcPatternGetCharSet(pattern, FC_CHARSET, 0, &face->charset_);

  // What fontconfig's configuration says of this face: it may turn hinting or
  // anti-aliasing off, force the auto-hinter, or ask for a synthetic bold.
  const bool antialiased = antialias == Antialias::gray && pattern_bool(pattern, FC_ANTIALIAS, true);
  int hint_style = FC_HINT_SLIGHT;
  FcPatternGetInteger(pattern, FC_HINT_STYLE, 0, &hint_style);
  const bool hinted = pattern_bool(pattern, FC_HINTING, true) && hint_style != FC_HINT_NONE;
  GlyphLoading loading;
  loading.autohint = pattern_bool(pattern, FC_AUTOHINT, false);
  loading.embolden = pattern_bool(pattern, FC_EMBOLDEN, false);
  loading.embedded_bitmaps = !antialiased || pattern_bool(pattern, FC_EMBEDDED_BITMAP, false);
  const FontFile* font_file =
      text::font_file(reinterpret_cast<const char*>(file), index, loading);
  if (!font_file) return nullptr;
  face->hb_font_ = hb_font_create(font_file->hb_face);
  // Positions in 26.6 pixels: whole pixels are multiples of 64.
  const int scale = int(std::lround(pixel_size * 64));
  hb_font_set_scale(face->hb_font_, scale, scale);

  face->cairo_face_ = cairo_font_face_reference(font_file->cairo_face);
  // A synthetic slant or stretch that fontconfig chose (a face without its italic) comes
  // as a matrix on the pattern, which cairo leaves to the caller.
  FcMatrix fc_matrix;
  FcMatrixInit(&fc_matrix);
  FcMatrix* value = nullptr;
  for (int i = 0; FcPatternGetMatrix(pattern, FC_MATRIX, i, &value) == FcResultMatch; ++i)
    FcMatrixMultiply(&fc_matrix, &fc_matrix, value);
  cairo_matrix_t font_matrix;
  cairo_matrix_init(&font_matrix, fc_matrix.xx, -fc_matrix.yx, -fc_matrix.xy, fc_matrix.yy, 0, 0);
  cairo_matrix_scale(&font_matrix, pixel_size, pixel_size);
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = make_font_options(antialiased ? Antialias::gray : Antialias::none);
  if (!hinted) cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  face->scaled_ = cairo_scaled_font_create(face->cairo_face_, &font_matrix, &identity, options);
  cairo_font_options_destroy(options);
  if (cairo_scaled_font_status(face->scaled_) != CAIRO_STATUS_SUCCESS) return nullptr;

  face->metrics_ = metrics_of(face->hb_font_, pixel_size);
  return face;
}

Face::~Face() {
  if (scaled_) cairo_scaled_font_destroy(scaled_);
  if (cairo_face_) cairo_font_face_destroy(cairo_face_);
  if (hb_font_) hb_font_destroy(hb_font_);
  if (pattern_) FcPatternDestroy(pattern_);
}

bool Face::has_char(char32_t c) const { return charset_ && FcCharSetHasChar(charset_, FcChar32(c)); }

}  // namespace win32::text
