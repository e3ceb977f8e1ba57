#include "user/menu_drawing.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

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
constexpr char font_families[] = "Segoe UI,Selawik,Open Sans,Noto Sans,DejaVu Sans,sans-serif";

int px(double value_at_96, int dpi) { return int(std::lround(value_at_96 * dpi / 96.0)); }

std::string utf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(char(0xE0 | (c >> 12)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (c >> 18)));
      out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// A menu text shows its mnemonic marks as underlines: "&&" is a literal ampersand.
std::string markup_for(const std::u16string& text) {
  std::string plain = utf8(text);
  std::string out;
  for (size_t i = 0; i < plain.size(); ++i) {
    char c = plain[i];
    if (c == '&' && i + 1 < plain.size() && plain[i + 1] == '&') {
      out += "&amp;";
      ++i;
      continue;
    }
    if (c == '&' && i + 1 < plain.size()) {
      size_t len = 1;
      unsigned char next = static_cast<unsigned char>(plain[i + 1]);
      if (next >= 0xF0) len = 4; else if (next >= 0xE0) len = 3; else if (next >= 0xC0) len = 2;
      std::string ch = plain.substr(i + 1, len);
      if (ch == "<") ch = "&lt;"; else if (ch == ">") ch = "&gt;";
      out += "<u>" + ch + "</u>";
      i += len;
      continue;
    }
    if (c == '&') continue;
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out.push_back(c);
  }
  return out;
}

struct LayoutDeleter {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};
struct FontDeleter {
  void operator()(PangoFontDescription* f) const { pango_font_description_free(f); }
};

std::unique_ptr<PangoLayout, LayoutDeleter> text_layout(cairo_t* cr, const std::u16string& text, int dpi) {
  std::unique_ptr<PangoLayout, LayoutDeleter> layout(pango_cairo_create_layout(cr));
  std::unique_ptr<PangoFontDescription, FontDeleter> font(pango_font_description_from_string(font_families));
  pango_font_description_set_absolute_size(font.get(), font_pixels * dpi / 96.0 * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), font.get());
  std::string markup = markup_for(text);
  pango_layout_set_markup(layout.get(), markup.c_str(), int(markup.size()));
  return layout;
}

void set_rgb(cairo_t* cr, int r, int g, int b) { cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0); }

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
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  int widest = 0;
  for (const MenuItem& item : items) {
    if (item.separator()) continue;
    auto layout = text_layout(cr, item.text, dpi);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout.get(), &w, &h);
    widest = std::max(widest, w);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);
  out.width = std::max(px(min_width, dpi), px(text_left, dpi) + widest + px(text_right, dpi));
  int y = px(vertical_padding, dpi);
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
  cairo_rectangle(cr, line / 2, line / 2, layout.width - line, layout.height - line);
  cairo_stroke(cr);
  double margin = px(4, dpi);
  for (size_t i = 0; i < items.size() && i < layout.items.size(); ++i) {
    const MenuItem& item = items[i];
    const RECT& r = layout.items[i];
    if (item.separator()) {
      double y = std::floor((r.top + r.bottom) / 2.0) + line / 2;
      set_rgb(cr, 215, 215, 215);
      cairo_move_to(cr, margin + px(8, dpi), y);
      cairo_line_to(cr, r.right - margin - px(8, dpi), y);
      cairo_stroke(cr);
      continue;
    }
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
    auto text = text_layout(cr, item.text, dpi);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(text.get(), &w, &h);
    if (item.grayed())
      set_rgb(cr, 109, 109, 109);
    else
      set_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, r.left + px(text_left, dpi), r.top + ((r.bottom - r.top) - h) / 2.0);
    pango_cairo_show_layout(cr, text.get());
  }
  cairo_restore(cr);
}

}  // namespace win32
