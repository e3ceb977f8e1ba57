// A text laid out in a typeface: paragraphs shaped, broken into lines, aligned, with
// underlines and strike-outs, measured, and drawn onto a cairo context in its current
// source. What a GDI call, a menu or a driver's caption draws text with.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "text/shaping.h"

namespace win32::text {

enum class Align { left, center, right };

struct LayoutOptions {
  int wrap_width = -1;  // break lines at this width; below zero, only at line feeds
  Align align = Align::left;
  // Line feeds and carriage returns do not break lines (they take no room).
  bool single_line = false;
  // With single_line: a line wider than this is cut at the end and ends in an ellipsis.
  int ellipsize_width = -1;
  std::vector<std::pair<unsigned, unsigned>> underlined;  // byte ranges [begin, end) of the text
  bool underline = false;                                 // all of the text
  bool strike_out = false;
};

struct TextRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

class TextLayout {
 public:
  TextLayout(std::shared_ptr<const Typeface> typeface, std::string utf8, const LayoutOptions& options);

  // The logical extents, relative to the point the layout is drawn at: x is where the
  // leftmost line starts (lines aligned within the wrap width may start right of 0), the
  // height is every line's.
  int x() const { return x_; }
  int width() const { return width_; }
  int height() const { return height_; }
  size_t line_count() const { return lines_.size(); }
  // Each line's logical rectangle.
  std::vector<TextRect> line_rects() const;

  void draw(cairo_t* cr, double x, double y) const;

 private:
  struct Line {
    size_t paragraph = 0;
    size_t first = 0;  // clusters [first, last)
    size_t last = 0;
    int width = 0;
    double x = 0;
    int top = 0;
    int ascent = 0;
    int descent = 0;
    bool ellipsis = false;
  };
  struct Paragraph {
    unsigned offset = 0;  // of its first byte in the text
    ShapedParagraph shaped;
  };

  void break_paragraph(size_t index, const LayoutOptions& options);
  void ellipsize(Line& line, int max_width);
  void align(Align align, int wrap_width);
  void add_decorations(const LayoutOptions& options);
  int tab_width_ = 0;

  std::shared_ptr<const Typeface> typeface_;
  std::string text_;
  std::vector<Paragraph> paragraphs_;
  ShapedParagraph ellipsis_;
  int ellipsis_width_ = 0;
  std::vector<Line> lines_;
  std::vector<TextRect> decorations_;
  int x_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace win32::text
