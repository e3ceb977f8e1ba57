/*
 * Fills a rectangle of a device context with one solid colour and records the call when tracing is
 * on. The brush argument is turned into a colour first, then the rectangle is cut to the clip box
 * and painted through the DC's cached cairo context. Bad arguments return 0 with a last error,
 * while a valid fill that touches no pixel still returns 1.
 */
#include <windows.h>

#include <algorithm>

#include "gdi/gdi_objects.h"
#include "gdi/gdi_trace.h"
#include "gdi/sys_colors.h"

using namespace win32;
using namespace win32::gdi;

namespace {

int fill_rect(HDC hdc, const RECT* rect, HBRUSH hbr) {
  DeviceContext* dc = find_dc(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  uint64_t value = handle_value(hbr);
  COLORREF color = 0;
  bool hollow = false;
  if (is_sys_color_brush(value)) {
    // System colour brushes carry the colour index plus one, so COLOR_WINDOW + 1, which is 6,
    // looks up index 5.
    if (!sys_color(int(value - 1), &color)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
  } else if (Brush* brush = find_brush(value)) {
    color = brush->color;
    hollow = brush->hollow;
  } else {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (hollow || rect->right <= rect->left || rect->bottom <= rect->top) return 1;
  if (dc->kind == DcKind::memory) {
    // A fill over the whole of a bitmap not yet used leaves nothing of its first black.
    Bitmap* bitmap = find_bitmap(dc->bitmap);
    // This must come before context_of, which can paint a fresh bitmap black on its way to the
    // image.
    if (bitmap && bitmap->fresh && rect->left <= 0 && rect->top <= 0 && rect->right >= bitmap->width() &&
        rect->bottom >= bitmap->height())
      bitmap->fresh = false;
  }
  cairo_t* cr = context_of(*dc);
  if (!cr) return 1;
  // Only the visible part goes to cairo, whose fixed-point coordinates cannot hold every
  // rectangle a program may pass.
  const RECT clip = clip_box_of(*dc);
  const RECT r{std::max(rect->left, clip.left), std::max(rect->top, clip.top), std::min(rect->right, clip.right),
               std::min(rect->bottom, clip.bottom)};
  if (r.right <= r.left || r.bottom <= r.top) return 1;
  // The context outlives this call, so the antialias mode and source must not leak into later
  // drawing.
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  set_source(cr, color);
  cairo_fill(cr);
  cairo_restore(cr);
  finish_drawing(*dc);
  return 1;
}

}  // namespace

int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  int result = fill_rect(hDC, lprc, hbr);
  if (tracing()) {
    // The trace keeps the caller's rectangle, not the clipped one; a null pointer is recorded as
    // zeros.
    RECT r = lprc ? *lprc : RECT{0, 0, 0, 0};
    trace("FillRect", {traced(hDC), r.left, r.top, r.right, r.bottom, traced(hbr)}, result);
  }
  return result;
}
