#include <windows.h>

#include <algorithm>
#include <cmath>

#include "gdi/gdi_objects.h"
#include "gdi/gdi_trace.h"
#include "gdi/rounded_figure.h"

using namespace win32;
using namespace win32::gdi;

namespace {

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
  paint_rounded_figure(*dc, cr, f, brush, pen);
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
