/*
 * Turns menu items into rectangles and then into a cairo picture, both at a given DPI. Measuring
 * and painting build their text through the same helper, so the width reserved fits what is
 * painted. Drawing pairs items with rectangles by index, so it needs the items and the DPI the
 * layout was made from.
 */
#include "user/menu_drawing.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "gdi/font_engine.h"
#include "gdi/text_prefix.h"
#include "text/text_layout.h"

namespace win32 {
namespace {

// Sizes at 96 DPI.
constexpr double font_pixels = 11;  // the size of the stock GUI font, about 8 points
constexpr int item_height = 26;
constexpr int separator_height = 9;
constexpr int vertical_padding = 4;
constexpr int text_left = 34;
constexpr int text_right = 28;
constexpr int min_width = 150;

// Rounds to the nearest whole pixel: at 144 DPI a height of 26 becomes 39, and 9 becomes 14, since
// 13.5 rounds away from zero.
int px(double value_at_96, int dpi) { return int(std::lround(value_at_96 * dpi / 96.0)); }

// The menu is drawn in the platform's UI face, or what stands in for it.
std::shared_ptr<const text::Typeface> menu_typeface(int dpi) {
  text::FontRequest request;
  request.family = gdi::family_for_face(u"Segoe UI");
  request.pixel_size = font_pixels * dpi / 96.0;
  return text::typeface(request);
}

// A menu text shows its mnemonic marks as underlines: "&&" is a literal ampersand.
std::optional<text::TextLayout> text_layout(const std::u16string& text, int dpi) {
  std::shared_ptr<const text::Typeface> typeface = menu_typeface(dpi);
  // An item without a layout adds nothing to the menu's width and is drawn without text, but keeps
  // its row.
  if (!typeface) return std::nullopt;
  gdi::PrefixedText prepared = gdi::prepare_text(text, true, true);
  text::LayoutOptions options;
  options.single_line = true;
  options.underlined = std::move(prepared.underlined);
  return text::TextLayout(std::move(typeface), std::move(prepared.utf8), options);
}

void set_rgb(cairo_t* cr, int r, int g, int b) { cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0); }

// Quarter arcs run clockwise on screen from the top right corner, and cairo joins each to the next
// with a straight edge.
void rounded(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

}  // namespace

MenuLayout layout_menu(const std::vector<MenuItem>& items, int dpi) {
  MenuLayout out;
  int widest = 0;
  for (const MenuItem& item : items) {
    if (item.separator()) continue;
    if (auto layout = text_layout(item.text, dpi)) widest = std::max(widest, layout->width());
  }
  // At 96 DPI a widest text of 80 needs 34 + 80 + 28 = 142, so the minimum of 150 wins; a text of
  // 100 gives 162.
  out.width = std::max(px(min_width, dpi), px(text_left, dpi) + widest + px(text_right, dpi));
  int y = px(vertical_padding, dpi);
  // At 96 DPI an item, a separator and an item start at 4, 30 and 39 and end at 65, for a total
  // height of 69.
  for (const MenuItem& item : items) {
    int h = px(item.separator() ? separator_height : item_height, dpi);
    out.items.push_back(RECT{0, y, out.width, y + h});
    y += h;
  }
  out.height = y + px(vertical_padding, dpi);
  return out;
}

void draw_menu(cairo_t* cr, const std::vector<MenuItem>& items, const MenuLayout& layout, int hot, int dpi) {
  cairo_save(cr);
  set_rgb(cr, 249, 249, 249);
  cairo_paint(cr);
  double line = std::max(1, px(1, dpi));
  cairo_set_line_width(cr, line);
  set_rgb(cr, 204, 204, 204);
  // A stroke is centred on its path, so the half-line inset keeps the whole border inside the
  // image.
  cairo_rectangle(cr, line / 2, line / 2, layout.width - line, layout.height - line);
  cairo_stroke(cr);
  double margin = px(4, dpi);
  for (size_t i = 0; i < items.size() && i < layout.items.size(); ++i) {
    const MenuItem& item = items[i];
    const RECT& r = layout.items[i];
    if (item.separator()) {
      // A row from 30 to 39 with a line of 1 gives 34.5, so the stroke fills pixel row 34 exactly
      // instead of blurring over two.
      double y = std::floor((r.top + r.bottom) / 2.0) + line / 2;
      set_rgb(cr, 215, 215, 215);
      cairo_move_to(cr, margin + px(8, dpi), y);
      cairo_line_to(cr, r.right - margin - px(8, dpi), y);
      cairo_stroke(cr);
      continue;
    }
    // A hot index of -1 matches no row.
    if (int(i) == hot && !item.grayed()) {
      rounded(cr, r.left + margin, r.top + 1, (r.right - r.left) - 2 * margin, (r.bottom - r.top) - 2,
              px(4, dpi));
      set_rgb(cr, 224, 238, 249);
      cairo_fill(cr);
    }
    if (item.checked()) {
      double cx = r.left + px(17, dpi), cy = (r.top + r.bottom) / 2.0, s = px(5, dpi);
      cairo_save(cr);
      cairo_set_line_width(cr, std::max(1.5, 1.5 * dpi / 96.0));
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      set_rgb(cr, 0, 0, 0);
      cairo_move_to(cr, cx - s, cy);
      cairo_line_to(cr, cx - s / 3, cy + s * 0.7);
      cairo_line_to(cr, cx + s, cy - s * 0.7);
      cairo_stroke(cr);
      cairo_restore(cr);
    }
    auto text = text_layout(item.text, dpi);
    if (!text) continue;
    if (item.grayed())
      set_rgb(cr, 109, 109, 109);
    else
      set_rgb(cr, 0, 0, 0);
    text->draw(cr, r.left + px(text_left, dpi), r.top + ((r.bottom - r.top) - text->height()) / 2.0);
  }
  cairo_restore(cr);
}

}  // namespace win32
