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
    cairo_save(cr);
    cairo_translate(cr, c[0], c[1]);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, c[2], c[2] + M_PI / 2);
    cairo_restore(cr);
  }
  cairo_close_path(cr);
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
  const bool fills = brush && !brush->hollow;
  const bool outlines = pen && pen->style != PS_NULL;
  const double rx = std::abs(width) / 2.0;
  const double ry = std::abs(height) / 2.0;

  cairo_save(cr);
  if (!outlines) {
    // Without a pen the figure is one pixel smaller to the right and below, as the
    // outline that would have covered that pixel is missing.
    if (fills) {
      rounded_path(cr, left, top, right - 1, bottom - 1, rx, ry);
      set_source(cr, brush->color);
      cairo_fill(cr);
    }
  } else {
    // The figure covers [left, right) x [top, bottom) with a one-pixel pen. A wider pen is
    // centred on that outline; of an even width the extra pixel falls inside, so the
    // figure never grows past right and bottom by more than half the pen.
    const int w = pen->width;
    const double outer = (w - 1) / 2;
    const double inset = w / 2.0 - outer;
    const double l = left + inset, t = top + inset, r = right - inset, b = bottom - inset;
    const double crx = std::max(0.0, rx - inset), cry = std::max(0.0, ry - inset);
    if (fills) {
      rounded_path(cr, l, t, r, b, crx, cry);
      set_source(cr, brush->color);
      cairo_fill(cr);
    }
    rounded_path(cr, l, t, r, b, crx, cry);
    cairo_set_line_width(cr, w);
    set_source(cr, pen->color);
    cairo_stroke(cr);
  }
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
