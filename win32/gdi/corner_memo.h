// The pixels a rounded figure's corners left behind, remembered. A repaint draws the same
// rounded rectangles over the same backgrounds every time, and rasterising a corner's curve
// costs far more than copying the few pixels it decides; the straight parts in between are
// plain fills anyway. A corner is looked up by its shape and colours and by the exact
// pixels it is drawn over, so a hit writes what drawing it would have written.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace win32::gdi {

struct CornerShape {
  int corner = 0;  // 0 top right, 1 bottom right, 2 bottom left, 3 top left
  int width = 0;   // the box at the figure's corner that holds the whole curve
  int height = 0;
  double rx = 0, ry = 0;  // the filled figure's radii
  int pen = 0;            // the outline's width; 0 without one
  bool filled = false;
  COLORREF fill = 0;
  COLORREF outline = 0;
  bool operator==(const CornerShape&) const = default;
};

// What drawing `shape` over `under` (width x height pixels, row by row) gave last time,
// or null. Valid until the next remember().
const uint32_t* remembered_corner(const CornerShape& shape, const std::vector<uint32_t>& under);
void remember_corner(const CornerShape& shape, const std::vector<uint32_t>& under, std::vector<uint32_t> drawn);

}  // namespace win32::gdi
