// Shared pieces of the built-in controls' painting: the light theme's colours, the
// parent's background behind a control, and text in the control's font.
#pragma once

#include <cairo.h>
#include <windows.h>

namespace win32 {

namespace theme {
constexpr COLORREF accent = RGB(0, 103, 192);
constexpr COLORREF accent_pressed = RGB(0, 84, 158);
constexpr COLORREF box_border = RGB(133, 133, 133);
constexpr COLORREF box_fill = RGB(255, 255, 255);
constexpr COLORREF box_fill_pressed = RGB(229, 229, 229);
constexpr COLORREF button_fill = RGB(253, 253, 253);
constexpr COLORREF button_fill_pressed = RGB(204, 228, 247);
constexpr COLORREF button_border = RGB(208, 208, 208);
constexpr COLORREF text = RGB(0, 0, 0);
}  // namespace theme

// Fills the control's client area the way its parent's background looks.
void fill_parent_background(HWND control, HDC dc);
// Draws the control's text in its font (the system font when it has none).
void draw_control_text(HWND control, HDC dc, RECT area, UINT format, COLORREF color);
void set_source(cairo_t* cr, COLORREF color);
void rounded_rect_path(cairo_t* cr, double x, double y, double w, double h, double r);
// The factor from 96-DPI sizes to the pixels the control draws.
double control_scale();

}  // namespace win32
