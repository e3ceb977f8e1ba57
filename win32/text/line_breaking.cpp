#include "text/line_breaking.h"

#include "core/utf.h"

namespace win32::text {
namespace {

enum class Kind { word, space, break_after };

Kind kind_of(std::string_view text, const Cluster& cluster) {
  size_t at = cluster.begin;
  switch (next_code_point(text, at)) {
    case u' ':
    case u'\t':
    case 0x3000:  // ideographic space
      return Kind::space;
    case u'-':
    case 0x2010:  // hyphen
    case 0x2013:  // en dash
    case 0x2014:  // em dash
    case 0x200B:  // zero-width space
      return Kind::break_after;
    default:
      return Kind::word;
  }
}

}  // namespace

int advance_at(const Cluster& cluster, int pen, int tab_width) {
  if (!cluster.tab) return cluster.advance;
  if (tab_width <= 0) return 0;
  return (pen / tab_width + 1) * tab_width - pen;
}

std::vector<LineSpan> break_lines(std::string_view text, const std::vector<Cluster>& clusters, int wrap_width,
                                  int tab_width) {
  std::vector<LineSpan> lines;
  LineSpan line;
  int pen = 0;
  size_t i = 0;
  while (i < clusters.size()) {
    // The next word: what runs to the next break opportunity, then the spaces after it.
    size_t word_end = i;
    while (word_end < clusters.size()) {
      Kind kind = kind_of(text, clusters[word_end]);
      if (kind == Kind::space) break;
      ++word_end;
      if (kind == Kind::break_after) break;
    }
    int word_width = 0;
    for (size_t k = i; k < word_end; ++k) word_width += advance_at(clusters[k], pen + word_width, tab_width);
    if (wrap_width >= 0 && line.last > line.first && pen + word_width > wrap_width) {
      lines.push_back(line);
      line = LineSpan{i, i, 0};
      pen = 0;
      word_width = 0;
      for (size_t k = i; k < word_end; ++k) word_width += advance_at(clusters[k], word_width, tab_width);
    }
    pen += word_width;
    line.width = pen;
    size_t spaces_end = word_end;
    while (spaces_end < clusters.size() && kind_of(text, clusters[spaces_end]) == Kind::space)
      pen += advance_at(clusters[spaces_end++], pen, tab_width);
    line.last = spaces_end;
    i = spaces_end;
  }
  // The last line ends with the paragraph, not at a break: its spaces count.
  line.width = pen;
  lines.push_back(line);
  return lines;
}

}  // namespace win32::text
