// Draws DPI-scaled shapes and text in logical (96 DPI) pixels on a device context.
#pragma once

#include <windows.h>

#include "wide_string.h"

namespace mockui {

// A rectangle in logical pixels relative to a client area's top-left corner; a point is
// inside when left <= x < right and top <= y < bottom.
struct LogicalRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;

  bool contains(int32_t x, int32_t y) const { return left <= x && x < right && top <= y && y < bottom; }
};

struct Painter {
  HDC dc;
  float scale;

  // Logical value to device pixels: rounds to the nearest pixel, halves up.
  int to_device(int value) const;

  // A filled rounded rectangle; `corner` is the full width and height of the corner
  // ellipse. A border of -1 outlines the shape in its fill colour.
  void fill_round_rect(const LogicalRect& rect, int corner, COLORREF fill, COLORREF border) const;

  // One line of text in the "Segoe UI" face; `size` is the character height.
  void draw_text(const WideString& text, const LogicalRect& rect, int size, COLORREF colour, int weight,
                 UINT format) const;
};

}  // namespace mockui
