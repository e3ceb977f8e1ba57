/*
 * Lays a string out once, in the constructor, and afterwards only reports or paints the result.
 * The text is split into paragraphs, which are shaped and broken into lines; then a lone line may
 * be cut for an ellipsis, lines are stacked and aligned, and decoration rectangles are computed.
 * Later steps read what earlier ones left in lines_, so their order matters. Measuring and drawing
 * both walk a line's clusters with a pen that starts at 0, because a tab's advance depends on
 * where it begins.
 */
#include "text/text_layout.h"

#include <algorithm>
#include <cmath>

#include "text/line_breaking.h"

namespace win32::text {
namespace {

// Tab stops every eight spaces, as terminals and toolkits place them by default.
constexpr int spaces_per_tab = 8;

constexpr char ellipsis_utf8[] = "\xE2\x80\xA6";  // U+2026

// Advances are taken as 64ths of a pixel, and adding 32 before the shift rounds to the nearest:
// 230 gives 262 >> 6 = 4. A face without a space glyph gives 0, which makes the tab width 0, and
// tabs then take no room.
int space_advance(const Face& face) {
  hb_codepoint_t glyph = 0;
  if (!hb_font_get_nominal_glyph(face.hb_font(), u' ', &glyph)) return 0;
  return int((hb_font_get_glyph_h_advance(face.hb_font(), glyph) + 32) >> 6);
}

bool is_line_break(char c) { return c == '\n' || c == '\r'; }

}  // namespace

TextLayout::TextLayout(std::shared_ptr<const Typeface> typeface, std::string utf8, const LayoutOptions& options)
    : typeface_(std::move(typeface)), text_(std::move(utf8)) {
  // The typeface must not be null. The layout's share in it keeps alive the faces that clusters
  // point to without owning.
  tab_width_ = spaces_per_tab * space_advance(typeface_->primary());
  // Paragraphs end at a line feed, a carriage return or the pair of them.
  size_t begin = 0;
  // Runs at least once, so an empty text still has one line, and a text ending in a line break has
  // an empty last line.
  while (true) {
    size_t end = begin;
    if (!options.single_line)
      while (end < text_.size() && !is_line_break(text_[end])) ++end;
    else
      end = text_.size();
    Paragraph paragraph;
    paragraph.offset = unsigned(begin);
    paragraph.shaped = shape_paragraph(*typeface_, std::string_view(text_).substr(begin, end - begin));
    paragraphs_.push_back(std::move(paragraph));
    break_paragraph(paragraphs_.size() - 1, options);
    if (end >= text_.size()) break;
    // With a carriage return at 1 and a line feed at 2, the next paragraph begins at 3, so the
    // pair makes no empty line between.
    begin = end + (text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n' ? 2 : 1);
  }
  // Cutting changes the line's width, so it must come before alignment. A text that wrapping split
  // into several lines is left uncut.
  if (options.single_line && options.ellipsize_width >= 0 && lines_.size() == 1 &&
      lines_[0].width > options.ellipsize_width)
    ellipsize(lines_[0], options.ellipsize_width);

  int top = 0;
  for (Line& line : lines_) {
    line.top = top;
    top += line.ascent + line.descent;
  }
  height_ = top;
  align(options.align, options.wrap_width);
  add_decorations(options);
}

void TextLayout::break_paragraph(size_t index, const LayoutOptions& options) {
  const Paragraph& paragraph = paragraphs_[index];
  // Cluster offsets count from the paragraph's first byte, so the view must start there; it may
  // run on past the paragraph's end, as only the clusters' own bytes are looked up.
  std::string_view text = std::string_view(text_).substr(paragraph.offset);
  const LineMetrics& primary = typeface_->primary().metrics();
  for (const LineSpan& span : break_lines(text, paragraph.shaped.clusters, options.wrap_width, tab_width_)) {
    Line line{index, span.first, span.last, span.width};
    // A line is as tall as the tallest face on it.
    line.ascent = primary.ascent;
    line.descent = primary.descent;
    for (size_t k = span.first; k < span.last; ++k) {
      const LineMetrics& m = paragraph.shaped.clusters[k].face->metrics();
      line.ascent = std::max(line.ascent, m.ascent);
      line.descent = std::max(line.descent, m.descent);
    }
    lines_.push_back(line);
  }
}

// Keeps the clusters that fit together with the ellipsis. With clusters of 10 pixels, an ellipsis
// of 8 and a limit of 35, the third would need 38, so two stay and the width is 28. If not even
// one fits, the ellipsis stands alone, even when wider than the limit.
void TextLayout::ellipsize(Line& line, int max_width) {
  ellipsis_ = shape_paragraph(*typeface_, ellipsis_utf8);
  ellipsis_width_ = 0;
  for (const Cluster& c : ellipsis_.clusters) ellipsis_width_ += c.advance;
  const auto& clusters = paragraphs_[line.paragraph].shaped.clusters;
  int pen = 0;
  size_t last = line.first;
  while (last < line.last) {
    int advance = advance_at(clusters[last], pen, tab_width_);
    if (pen + advance + ellipsis_width_ > max_width) break;
    pen += advance;
    ++last;
  }
  line.last = last;
  line.width = pen + ellipsis_width_;
  line.ellipsis = true;
}

void TextLayout::align(Align align, int wrap_width) {
  int widest = 0;
  for (const Line& line : lines_) widest = std::max(widest, line.width);
  // Lines are aligned within the wrap width, or among themselves when there is none.
  const int box = wrap_width >= 0 ? wrap_width : widest;
  double left = 0, right = 0;
  bool first = true;
  for (Line& line : lines_) {
    if (align == Align::center)
      line.x = (box - line.width) / 2.0;
    else if (align == Align::right)
      line.x = box - line.width;
    // The first line sets both bounds; starting from 0 would stretch the extents to the origin
    // when every line begins right of it.
    left = first ? line.x : std::min(left, line.x);
    right = first ? line.x + line.width : std::max(right, line.x + line.width);
    first = false;
  }
  // Centring can give half pixels, so the extents round outwards: a line of 41 in a box of 100
  // runs from 29.5 to 70.5, giving x 29 and width 42.
  x_ = int(std::floor(left));
  width_ = int(std::ceil(right)) - x_;
}

void TextLayout::add_decorations(const LayoutOptions& options) {
  const LineMetrics& m = typeface_->primary().metrics();
  for (const Line& line : lines_) {
    const double baseline = line.top + line.ascent;
    if (options.underline && line.width > 0)
      decorations_.push_back({line.x, baseline + m.underline_top, double(line.width), double(m.underline_thickness)});
    if (options.strike_out && line.width > 0)
      decorations_.push_back({line.x, baseline + m.strike_top, double(line.width), double(m.strike_thickness)});
    if (options.underlined.empty()) continue;
    const Paragraph& paragraph = paragraphs_[line.paragraph];
    int pen = 0;
    for (size_t k = line.first; k < line.last; ++k) {
      const Cluster& c = paragraph.shaped.clusters[k];
      const int advance = advance_at(c, pen, tab_width_);
      // The underlined ranges count bytes of the whole text, so the paragraph's offset is added. A
      // cluster that a range covers only in part is underlined whole: range [5, 7) marks cluster
      // [3, 6).
      const unsigned begin = paragraph.offset + c.begin, end = paragraph.offset + c.end;
      for (auto [from, to] : options.underlined)
        if (begin < to && from < end && advance > 0)
          decorations_.push_back({line.x + pen, baseline + m.underline_top, double(advance),
                                  double(m.underline_thickness)});
      pen += advance;
    }
  }
}

std::vector<TextRect> TextLayout::line_rects() const {
  std::vector<TextRect> rects;
  for (const Line& line : lines_)
    rects.push_back({line.x, double(line.top), double(line.width), double(line.ascent + line.descent)});
  return rects;
}

void TextLayout::draw(cairo_t* cr, double x, double y) const {
  // Room for every glyph at once: a screen draws dozens of texts each frame, and growing
  // the list glyph by glyph would allocate several times for each.
  size_t most = 0;
  for (const Paragraph& paragraph : paragraphs_) most += paragraph.shaped.glyphs.size();
  for (const Line& line : lines_)
    if (line.ellipsis) most += ellipsis_.glyphs.size();
  std::vector<cairo_glyph_t> glyphs;
  glyphs.reserve(most);
  const Face* face = nullptr;
  // Shows the glyphs gathered so far, which all belong to `face`. The empty check also covers the
  // first call, when `face` is still null.
  auto flush = [&] {
    if (glyphs.empty()) return;
    cairo_set_scaled_font(cr, face->scaled_font());
    cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
    glyphs.clear();
  };
  auto add = [&](const ShapedParagraph& shaped, const Cluster& c, double pen_x, double baseline) {
    // The flush must come before `face` changes, or the waiting glyphs would be drawn with the
    // wrong font.
    if (c.face != face) {
      flush();
      face = c.face;
    }
    for (unsigned g = c.first_glyph; g < c.first_glyph + c.glyph_count; ++g) {
      const ShapedGlyph& glyph = shaped.glyphs[g];
      glyphs.push_back(cairo_glyph_t{glyph.index, pen_x + glyph.x_offset, baseline + glyph.y_offset});
    }
  };
  for (const Line& line : lines_) {
    const ShapedParagraph& shaped = paragraphs_[line.paragraph].shaped;
    const double baseline = y + line.top + line.ascent;
    int pen = 0;
    for (size_t k = line.first; k < line.last; ++k) {
      const Cluster& c = shaped.clusters[k];
      add(shaped, c, x + line.x + pen, baseline);
      pen += advance_at(c, pen, tab_width_);
    }
    if (line.ellipsis)
      for (const Cluster& c : ellipsis_.clusters) {
        // These clusters index the ellipsis's own glyph list, not the paragraph's. The pen already
        // stands after the last cluster kept.
        add(ellipsis_, c, x + line.x + pen, baseline);
        pen += c.advance;
      }
  }
  flush();
  // Drops a path the caller may have left on the context, which would otherwise be filled with the
  // decorations.
  cairo_new_path(cr);
  for (const TextRect& r : decorations_) cairo_rectangle(cr, x + r.x, y + r.y, r.width, r.height);
  if (!decorations_.empty()) cairo_fill(cr);
}

}  // namespace win32::text
