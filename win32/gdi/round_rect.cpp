#include <windows.h>

#include <algorithm>
#include <cmath>

#include "gdi/gdi_objects.h"
#include "gdi/gdi_trace.h"

using namespace win32;
using namespace win32::gdi;

namespace {

// A rounded rectangle with corner ellipses of radii rx, ry; square corners when either is 0.
void rounded_path(cairo_t* cr, double left, double top, double right, double bottom, double rx, double ry) {
  rx = std::clamp(rx, 0.0, (right - left) / 2);
  ry = std::clamp(ry, 0.0, (bottom - top) / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    return;
  }
  cairo_new_sub_path(cr);
  const double corners[4][3] = {{right - rx, top + ry, -M_PI / 2},
                                {right - rx, bottom - ry, 0},
                                {left + rx, bottom - ry, M_PI / 2},
                                {left + rx, top + ry, M_PI}};
  for (const auto& c : corners) {
    if (rx == ry) {
      cairo_arc(cr, c[0], c[1], rx, c[2], c[2] + M_PI / 2);
      continue;
    }
    cairo_save(cr);
    cairo_translate(cr, c[0], c[1]);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, c[2], c[2] + M_PI / 2);
    cairo_restore(cr);
  }
  cairo_close_path(cr);
}

// The figure in device pixels: the outline's centre line, a rounded rectangle with radii
// rx, ry, and the pen's width (0 without an outline).
struct Figure {
  double left, top, right, bottom, rx, ry;
  int pen;
};

// The brush fills up to the outline's centre line and the pen's band is filled on top, as
// a ring between the centre line's two offsets rather than a stroke: cairo rasterises a
// stroke over the whole figure's box, a ring only where its edges are.
void paint_figure(cairo_t* cr, const Figure& f, const Brush* brush, const Pen* pen) {
  if (brush) {
    rounded_path(cr, f.left, f.top, f.right, f.bottom, f.rx, f.ry);
    set_source(cr, brush->color);
    cairo_fill(cr);
  }
  if (pen) {
    const double half = f.pen / 2.0;
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    rounded_path(cr, f.left - half, f.top - half, f.right + half, f.bottom + half, f.rx + half, f.ry + half);
    if (f.right - f.left > f.pen && f.bottom - f.top > f.pen)
      rounded_path(cr, f.left + half, f.top + half, f.right - half, f.bottom - half, std::max(0.0, f.rx - half),
                   std::max(0.0, f.ry - half));
    set_source(cr, pen->color);
    cairo_fill(cr);
  }
}

BOOL round_rect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
  DeviceContext* dc = find_dc(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  cairo_t* cr = context_of(*dc);
  if (!cr || right == left || bottom == top) return TRUE;
  const Brush* brush = find_brush(dc->brush);
  const Pen* pen = find_pen(dc->pen);
  if (brush && brush->hollow) brush = nullptr;
  if (pen && pen->style == PS_NULL) pen = nullptr;
  const double rx = std::abs(double(width)) / 2.0;
  const double ry = std::abs(double(height)) / 2.0;

  Figure f{};
  if (!pen) {
    // Without a pen the figure is one pixel smaller to the right and below, as the
    // outline that would have covered that pixel is missing.
    if (!brush) return TRUE;
    f = Figure{double(left), double(top), double(right) - 1, double(bottom) - 1, rx, ry, 0};
  } else {
    // The figure covers [left, right) x [top, bottom) with a one-pixel pen. A wider pen is
    // centred on that outline; of an even width the extra pixel falls inside, so the
    // figure never grows past right and bottom by more than half the pen.
    const int w = pen->width;
    const double inset = w / 2.0 - (w - 1) / 2;
    f = Figure{left + inset, top + inset, right - inset, bottom - inset, std::max(0.0, rx - inset),
               std::max(0.0, ry - inset), w};
  }
  if (f.right < f.left || f.bottom < f.top) return TRUE;
  f.rx = std::min(f.rx, (f.right - f.left) / 2);
  f.ry = std::min(f.ry, (f.bottom - f.top) / 2);
  cairo_save(cr);
  paint_figure(cr, f, brush, pen);
  cairo_restore(cr);
  finish_drawing(*dc);
  return TRUE;
}

}  // namespace

BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
  BOOL result = round_rect(hdc, left, top, right, bottom, width, height);
  if (tracing()) trace("RoundRect", {traced(hdc), left, top, right, bottom, width, height}, result);
  return result;
}
