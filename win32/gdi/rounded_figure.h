// Rounded rectangles as GDI draws them: a brush filled up to the outline's centre line and
// a pen's band on top. The figure is in device pixels.
#pragma once

#include <cairo.h>

#include "gdi/gdi_objects.h"

namespace win32::gdi {

// The figure in device pixels: the outline's centre line, a rounded rectangle with radii
// rx, ry, and the pen's width (0 without an outline).
struct Figure {
  double left, top, right, bottom, rx, ry;
  int pen;
};

// Draws the figure on the DC's context; either of brush and pen may be null.
void paint_rounded_figure(DeviceContext& dc, cairo_t* cr, const Figure& f, const Brush* brush, const Pen* pen);

}  // namespace win32::gdi
