/*
 * Drawing helpers for controls, some on a cairo context and some on a device context. The two that
 * take an HWND look the window up themselves and draw nothing when it is gone. The cairo ones only
 * set the source colour or build a path, so the caller still has to fill or stroke.
 */
#include "user/control_paint.h"

#include <cmath>

#include "gdi/process_dpi.h"
#include "user/painting.h"
#include "user/user_state.h"

namespace win32 {

void set_source(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

void rounded_rect_path(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Without a new sub-path, cairo would join the current point to the first arc with a line. Later
  // arcs rely on that joining: it draws the straight sides between the corners.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

double control_scale() { return effective_dpi() / 96.0; }

void fill_parent_background(HWND control, HDC dc) {
  Window* w = peek_window(control);
  if (!w) return;
  RECT area = client_bounds(*w);
  Window* parent = peek_window(w->parent);
  HBRUSH brush = parent && parent->cls ? parent->cls->background : nullptr;
  // A parent without a class brush paints its own background; the control stands on the
  // window colour then.
  if (!brush) brush = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
  FillRect(dc, &area, brush);
}

void draw_control_text(HWND control, HDC dc, RECT area, UINT format, COLORREF color) {
  Window* w = peek_window(control);
  if (!w || w->text.empty()) return;
  HFONT font = w->font ? w->font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  HGDIOBJ previous = SelectObject(dc, font);
  int previous_mode = SetBkMode(dc, TRANSPARENT);
  COLORREF previous_color = SetTextColor(dc, color);
  std::u16string text = w->text;
  DrawTextW(dc, text.c_str(), int(text.size()), &area, format);
  // The DC goes back to its caller with its colour, mode and font as before.
  SetTextColor(dc, previous_color);
  SetBkMode(dc, previous_mode);
  if (previous) SelectObject(dc, previous);
}

}  // namespace win32
