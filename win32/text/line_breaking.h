// Breaking a shaped paragraph into lines no wider than a width, between words only: a
// line may end after a run of spaces or tabs, after a hyphen or at a zero-width space. A
// word wider than the line is not split; it runs past the line's end.
#pragma once

#include <string_view>
#include <vector>

#include "text/shaping.h"

namespace win32::text {

struct LineSpan {
  size_t first = 0;  // clusters [first, last) of the paragraph
  size_t last = 0;
  // Whole pixels; the spaces a line is broken after take no room on it.
  int width = 0;
};

// The cluster's advance at `pen` pixels from the line's start: a tab reaches the next
// stop, every `tab_width` pixels.
int advance_at(const Cluster& cluster, int pen, int tab_width);

// `wrap_width` below zero keeps the paragraph on one line. A paragraph without clusters
// is one empty line.
std::vector<LineSpan> break_lines(std::string_view text, const std::vector<Cluster>& clusters, int wrap_width,
                                  int tab_width);

}  // namespace win32::text
