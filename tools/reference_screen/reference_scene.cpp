/*
 * Paints the demo screen with cairo and pango from fixed logical coordinates. draw() goes from
 * back to front, and its helpers end in round_rect() and text(), which convert to device pixels
 * just before drawing. Text is shaped by shape(), and the LayoutReuse mode decides who owns the
 * result: in cached mode the layouts stay in shaped_ until the Scene is destroyed, in per_frame
 * mode text() releases each one after showing it.
 */
#include "reference_scene.h"

#include <cmath>

#include "reference_font.h"

namespace reference {
namespace {

// Grey-scale anti-aliasing with slight hinting and hinted metrics, the rendering the
// program's text gets, so that both sides rasterise the same glyphs.
cairo_font_options_t* text_rendering() {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  return options;
}

}  // namespace

Scene::Scene(float scale, LayoutReuse reuse)
    : scale_(scale), reuse_(reuse), pen_width_(static_cast<int>(scale + 0.5f)), font_options_(text_rendering()) {
  if (reuse_ == LayoutReuse::cached) {
    context_ = pango_font_map_create_context(pango_cairo_font_map_get_default());
    pango_cairo_context_set_font_options(context_, font_options_);
  }
}

Scene::~Scene() {
  // The map owns one reference to each cached layout; in per_frame mode it stays empty.
  for (auto& [key, shaped] : shaped_) g_object_unref(shaped.layout);
  if (context_) g_object_unref(context_);
  cairo_font_options_destroy(font_options_);
}

// Returns a new layout whose reference passes to the caller, together with its size in pixels.
Scene::ShapedText Scene::shape(cairo_t* cr, const std::string& text, int pixel_size, int weight) {
  PangoFontDescription* font = pango_font_description_new();
  // The static variant stores the pointer without copying, which works because ui_font_family()
  // returns a string that lives as long as the process.
  pango_font_description_set_family_static(font, ui_font_family().c_str());
  // An absolute size is in device units, so pango applies no DPI of its own: 14 pixels are passed
  // as 14 * 1024 = 14336.
  pango_font_description_set_absolute_size(font, pixel_size * PANGO_SCALE);
  pango_font_description_set_weight(font, static_cast<PangoWeight>(weight));
  PangoLayout* layout = nullptr;
  if (context_) {
    layout = pango_layout_new(context_);
  } else {
    cairo_set_font_options(cr, font_options_);
    layout = pango_cairo_create_layout(cr);
  }
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  PangoRectangle logical{};
  // The logical extents cover the full line height and not just the ink, so "..." is placed by its
  // line and not by its dots.
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  return {layout, logical.width, logical.height};
}

void Scene::text(cairo_t* cr, const std::string& text, Rect rect, int size, Colour colour, int weight,
                 bool centred) {
  const int pixel_size = to_device(size);
  ShapedText shaped;
  if (reuse_ == LayoutReuse::cached) {
    // Everything that changes the shaping must be in the key. Colour is left out because it is set
    // only when drawing, so a mode card's label keeps one layout whether selected or not.
    auto [it, inserted] = shaped_.try_emplace(TextKey{text, pixel_size, weight});
    if (inserted) it->second = shape(cr, text, pixel_size, weight);
    shaped = it->second;
  } else {
    shaped = shape(cr, text, pixel_size, weight);
  }

  const Rect d{to_device(rect.left), to_device(rect.top), to_device(rect.right), to_device(rect.bottom)};
  // With edges at 24 and 476 and a text 100 wide, x is 24 + (452 - 100) / 2 = 200. Centred text
  // wider than its rectangle starts left of it and is clipped on both sides.
  const int x = centred ? d.left + (d.right - d.left - shaped.width) / 2 : d.left;
  const int y = d.top + (d.bottom - d.top - shaped.height) / 2;
  // The save and restore pair confines the clip to this text; without it, later drawing would be
  // cut to this rectangle too.
  cairo_save(cr);
  cairo_rectangle(cr, d.left, d.top, d.right - d.left, d.bottom - d.top);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, shaped.layout);
  cairo_restore(cr);

  if (reuse_ == LayoutReuse::per_frame) g_object_unref(shaped.layout);
}

void Scene::round_rect(cairo_t* cr, Rect rect, int corner, Colour fill, Colour border) {
  // The outline is centred on a path inset by half the pen, so that the shape ends before
  // the right and bottom edges exactly as the rectangle's exclusive edges say.
  const double inset = pen_width_ / 2.0;
  const double left = to_device(rect.left) + inset;
  const double top = to_device(rect.top) + inset;
  const double right = to_device(rect.right) - inset;
  const double bottom = to_device(rect.bottom) - inset;
  // The corner is a diameter, as the halving shows: 12 pixels with a 1-pixel pen give 6 - 0.5 =
  // 5.5 on the path and 6 at the outer edge. The lower bound keeps a small corner from giving a
  // negative radius.
  const double radius = std::fmax(0.0, to_device(corner) / 2.0 - inset);
  // Without a new sub-path, the first arc would be joined by a line to any current point left by
  // earlier drawing. The arcs then run clockwise from the top right, and cairo adds the straight
  // sides between them.
  cairo_new_sub_path(cr);
  cairo_arc(cr, right - radius, top + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, right - radius, bottom - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, left + radius, bottom - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, left + radius, top + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, fill.r, fill.g, fill.b);
  // The path is kept for the stroke, which comes second so that the border covers the edge of the
  // fill.
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, border.r, border.g, border.b);
  cairo_set_line_width(cr, pen_width_);
  cairo_stroke(cr);
}

void Scene::option_card(cairo_t* cr, Rect r, const std::string& label, const std::string& value) {
  const Colour ink = rgb(24, 32, 51);
  const Colour muted = rgb(110, 119, 136);
  round_rect(cr, r, 12, rgb(255, 255, 255), rgb(224, 227, 235));
  // The label and value bands overlap by 3 units, which does no harm because text() centres each
  // line in its band and paints no background. The value stops at right - 30, where the band of
  // the "v" begins.
  text(cr, label, {r.left + 16, r.top + 4, r.right - 16, r.top + 25}, 10, muted, 400, false);
  text(cr, value, {r.left + 16, r.top + 22, r.right - 30, r.bottom - 3}, 14, ink, 700, false);
  text(cr, "v", {r.right - 30, r.top, r.right - 10, r.bottom}, 12, muted, 700, true);
}

void Scene::recent_item(cairo_t* cr, int t, const std::string& name, const std::string& time, Colour thumbnail) {
  const Colour white = rgb(255, 255, 255);
  const Colour muted = rgb(110, 119, 136);
  // Using the fill colour as the border keeps the outer size of an outlined box without a visible
  // outline.
  round_rect(cr, {24, t, 476, t + 42}, 10, white, white);
  round_rect(cr, {31, t + 7, 65, t + 35}, 7, thumbnail, thumbnail);
  text(cr, name, {78, t, 320, t + 26}, 13, rgb(24, 32, 51), 700, false);
  text(cr, time, {78, t + 21, 320, t + 41}, 10, muted, 400, false);
  text(cr, "...", {430, t, 466, t + 42}, 14, muted, 700, true);
}

// delay_index and format_index are used directly as array indices and must be 0 to 2.
// selected_mode is only compared, so a value outside that range leaves all three cards unselected.
void Scene::draw(cairo_t* cr, const SceneState& state) {
  static const char* const mode_names[] = {"Area", "Window", "Full screen"};
  static const char* const delay_names[] = {"No delay", "3 seconds", "5 seconds"};
  static const char* const format_names[] = {"PNG", "JPG", "WEBP"};
  static const Rect mode_cards[] = {{24, 111, 166, 166}, {179, 111, 321, 166}, {334, 111, 476, 166}};
  const Colour accent = rgb(124, 77, 255);
  const Colour white = rgb(255, 255, 255);
  const Colour ink = rgb(24, 32, 51);
  const Colour muted = rgb(110, 119, 136);
  const Colour outline = rgb(224, 227, 235);
  const Rect settings_button{442, 24, 476, 58};
  const Rect capture_button{24, 291, 476, 353};

  const Colour page = rgb(246, 247, 250);
  cairo_set_source_rgb(cr, page.r, page.g, page.b);
  cairo_paint(cr);

  round_rect(cr, {24, 24, 56, 56}, 10, accent, accent);
  text(cr, "+", {24, 24, 56, 56}, 20, white, 700, true);
  text(cr, "Vistrel", {68, 20, 260, 61}, 21, ink, 700, false);
  const Colour settings_fill = rgb(233, 235, 242);
  round_rect(cr, settings_button, 10, settings_fill, settings_fill);
  text(cr, "...", settings_button, 18, muted, 700, true);

  text(cr, "CAPTURE MODE", {24, 76, 476, 102}, 11, muted, 700, false);
  for (int i = 0; i < 3; ++i) {
    const bool selected = i == state.selected_mode;
    round_rect(cr, mode_cards[i], 12, selected ? rgb(238, 233, 255) : white, selected ? accent : outline);
    text(cr, mode_names[i], mode_cards[i], 14, selected ? accent : ink, 700, true);
  }

  text(cr, "OPTIONS", {24, 180, 476, 204}, 11, muted, 700, false);
  option_card(cr, {24, 211, 238, 263}, "Delay", delay_names[state.delay_index]);
  option_card(cr, {262, 211, 476, 263}, "Format", format_names[state.format_index]);

  round_rect(cr, capture_button, 16, accent, accent);
  text(cr, "Take screenshot", capture_button, 17, white, 700, true);
  // The status is part of the cache key, so in cached mode each distinct text adds a layout that
  // stays until the Scene ends.
  text(cr, state.status, {24, 359, 476, 388}, 11, muted, 400, true);

  text(cr, "SAVE TO", {24, 399, 476, 425}, 11, muted, 700, false);
  round_rect(cr, {24, 432, 476, 480}, 12, white, outline);
  text(cr, "Pictures\\Vistrel", {43, 432, 400, 480}, 13, ink, 400, false);
  text(cr, "...", {430, 432, 462, 480}, 16, muted, 700, true);

  text(cr, "RECENT", {24, 501, 476, 527}, 11, muted, 700, false);
  // Rows are 42 units high, so tops of 540 and 590 leave a gap of 8 between them.
  recent_item(cr, 540, "Screenshot 001", "Just now", accent);
  recent_item(cr, 590, "Screenshot 000", "Yesterday", rgb(183, 166, 248));
}

}  // namespace reference
