// The built-in "BUTTON" class: push buttons, default push buttons and automatic check
// boxes. A press takes the focus and is tracked until the release; only a release inside
// clicks. Space on a focused button presses it the same way. A click of an automatic check
// box toggles it first and notifies the parent with BN_CLICKED after. A focused check box
// also takes '+' or '=' to check and '-' to clear, as a typed character, without a
// notification: the platform's button documents only the state change for these keys.
#include <windows.h>

#include <cmath>

#include "gdi/window_dc.h"
#include "user/control_paint.h"
#include "user/painting.h"
#include "user/user_state.h"
#include "user/window_class.h"
#include "user/window_proc_call.h"

namespace win32 {
namespace {

DWORD type_of(const Window& w) { return w.style & BS_TYPEMASK; }
// Both kinds are drawn and hold a check, but only BS_AUTOCHECKBOX toggles itself in click.
bool is_check_box(const Window& w) { return type_of(w) == BS_AUTOCHECKBOX || type_of(w) == BS_CHECKBOX; }

void redraw(HWND hwnd) { invalidate_window(hwnd, nullptr, false); }

// Does nothing on push buttons or when the check is unchanged, so a repeated request costs no
// repaint.
void set_check(HWND hwnd, int check) {
  Window* w = peek_window(hwnd);
  if (!w || !is_check_box(*w) || w->check == check) return;
  w->check = check;
  redraw(hwnd);
}

// Mouse moves call this continually while a press is tracked; it repaints only when the state
// flips.
void set_pushed(HWND hwnd, bool pushed) {
  Window* w = peek_window(hwnd);
  if (!w || w->pushed == pushed) return;
  w->pushed = pushed;
  redraw(hwnd);
}

// The toggle comes before the notification so that a parent that asks for the check in its handler
// reads the new one. Sending is the last step because the handler may destroy the button, after
// which w must not be used.
void click(HWND hwnd) {
  Window* w = peek_window(hwnd);
  if (!w) return;
  if (type_of(*w) == BS_AUTOCHECKBOX) {
    w->check = w->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    redraw(hwnd);
  }
  HWND parent = w->parent;
  UINT_PTR id = w->id;
  if (peek_window(parent))
    send(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
}

// The coordinates are signed, so a point left of or above the client area is negative and counts
// as outside. The right and bottom edges are excluded: in a width of 80, x 79 is inside and 80 is
// not.
bool inside_client(const Window& w, LPARAM lparam) {
  int x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
  RECT c = client_bounds(w);
  return x >= c.left && x < c.right && y >= c.top && y < c.bottom;
}

void paint_check_box(HWND hwnd, HDC dc, const Window& w) {
  RECT area = client_bounds(w);
  double s = control_scale();
  double box = std::round(13 * s);
  // Centres the box vertically on a whole pixel: at scale 1 in a height of 20, (20 - 13) / 2 is
  // 3.5, so the top is 3.
  double top = std::floor((area.bottom - box) / 2.0);
  double left = 0;
  if (cairo_t* cr = gdi::cairo_of(dc)) {
    cairo_save(cr);
    double line = std::max(1.0, std::round(s));
    cairo_set_line_width(cr, line);
    // A stroke spreads half its width to each side of the path, so the path is inset by that half.
    // At scale 1 it runs from 0.5 to 12.5 and the stroke fills pixels 0 to 13 exactly.
    rounded_rect_path(cr, left + line / 2, top + line / 2, box - line, box - line, 3 * s);
    set_source(cr, w.pushed ? theme::box_fill_pressed : theme::box_fill);
    cairo_fill_preserve(cr);
    set_source(cr, w.check == BST_CHECKED ? theme::accent : theme::box_border);
    cairo_stroke(cr);
    if (w.check == BST_CHECKED) {
      cairo_set_line_width(cr, std::max(1.5, 2.0 * s));
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      set_source(cr, w.pushed ? theme::accent_pressed : theme::accent);
      // The tick's three points are fractions of the box, so it scales with it.
      cairo_move_to(cr, left + box * 0.24, top + box * 0.52);
      cairo_line_to(cr, left + box * 0.43, top + box * 0.71);
      cairo_line_to(cr, left + box * 0.77, top + box * 0.31);
      cairo_stroke(cr);
    }
    cairo_restore(cr);
  }
  // The label starts after the box and a scaled gap, at 19 for scale 1. It is drawn even when
  // there is no cairo context for the box.
  RECT text{LONG(left + box + std::round(6 * s)), area.top, area.right, area.bottom};
  draw_control_text(hwnd, dc, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, theme::text);
}

void paint_push_button(HWND hwnd, HDC dc, const Window& w) {
  RECT area = client_bounds(w);
  double s = control_scale();
  bool is_default = type_of(w) == BS_DEFPUSHBUTTON;
  if (cairo_t* cr = gdi::cairo_of(dc)) {
    cairo_save(cr);
    double line = std::max(1.0, std::round(s));
    // A default button's border is at least 2 pixels: 2 at scale 1 and 3 at scale 2, against 1 and
    // 2 for the others.
    double border = is_default ? std::max(2.0, std::round(1.5 * s)) : line;
    cairo_set_line_width(cr, border);
    double inset = border / 2;
    rounded_rect_path(cr, area.left + inset, area.top + inset, (area.right - area.left) - border,
                      (area.bottom - area.top) - border, 4 * s);
    set_source(cr, w.pushed ? theme::button_fill_pressed : theme::button_fill);
    cairo_fill_preserve(cr);
    set_source(cr, is_default ? (w.pushed ? theme::accent_pressed : theme::accent) : theme::button_border);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  RECT text = area;
  // Both edges move so that the height stays the same and the centred label shifts down by exactly
  // one pixel.
  if (w.pushed) {
    ++text.top;
    ++text.bottom;
  }
  draw_control_text(hwnd, dc, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, theme::text);
}

// The window is looked up after BeginPaint, and EndPaint runs even if it is gone, to match the
// BeginPaint that succeeded.
void paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  if (Window* w = peek_window(hwnd)) {
    // The rounded shapes leave the corners uncovered, and WM_ERASEBKGND paints nothing, so the
    // parent's background goes down first.
    fill_parent_background(hwnd, dc);
    if (is_check_box(*w))
      paint_check_box(hwnd, dc, *w);
    else
      paint_push_button(hwnd, dc, *w);
  }
  EndPaint(hwnd, &ps);
}

}  // namespace

// Keeps the press in three fields: pushed is how the button looks, tracking means a mouse press is
// under way and space_down a key press. The window pointer is fetched once on entry, so a case
// that runs other procedures must look it up again before using it further.
LRESULT CALLBACK button_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = peek_window(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_PAINT: paint(hwnd); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
      // Only the handle is stored; the button does not delete the font.
      w->font = reinterpret_cast<HFONT>(wparam);
      if (LOWORD(lparam)) redraw(hwnd);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_SETTEXT: {
      // The default procedure handles the new text first, then the button is repainted with it.
      LRESULT r = DefWindowProcW(hwnd, message, wparam, lparam);
      redraw(hwnd);
      return r;
    }
    case BM_GETCHECK: return is_check_box(*w) ? w->check : BST_UNCHECKED;
    // Any value other than BST_CHECKED clears the check, BST_INDETERMINATE included.
    case BM_SETCHECK: set_check(hwnd, wparam == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED); return 0;
    case BM_GETSTATE:
      // The flags are separate bits: a checked box that is pressed and focused returns 1 | 4 | 8,
      // which is 13.
      return (is_check_box(*w) ? w->check : 0) | (w->pushed ? BST_PUSHED : 0) |
             (user_state().focus == hwnd ? BST_FOCUS : 0);
    // Changes only the look; no press is tracked and no click follows.
    case BM_SETSTATE: set_pushed(hwnd, wparam != 0); return 0;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click and must count as a press too, or
    // rapid clicking would lose every other click.
    case WM_LBUTTONDBLCLK:
      SetFocus(hwnd);
      // Taking the focus sends messages whose handlers may destroy this button, so the earlier
      // pointer is not used again.
      if (Window* again = peek_window(hwnd)) {
        again->tracking = true;
        set_pushed(hwnd, true);
      }
      return 0;
    case WM_MOUSEMOVE:
      // Sliding off the button releases it visibly and sliding back presses it again, while the
      // tracking goes on.
      if (w->tracking) set_pushed(hwnd, inside_client(*w, lparam));
      return 0;
    case WM_LBUTTONUP:
      if (w->tracking) {
        // The press is ended and the position tested before click, since the parent's handler may
        // send this button more messages or destroy it.
        w->tracking = false;
        bool inside = inside_client(*w, lparam);
        set_pushed(hwnd, false);
        if (inside) click(hwnd);
      }
      return 0;
    case WM_KEYDOWN:
      // A held key repeats WM_KEYDOWN; space_down lets only the first one count.
      if (wparam == VK_SPACE && !w->space_down) {
        w->space_down = true;
        set_pushed(hwnd, true);
      }
      return 0;
    case WM_KEYUP:
      // A release counts only after a press seen here. If the key went down in another window, or
      // the focus was lost in between, nothing is clicked.
      if (wparam == VK_SPACE && w->space_down) {
        w->space_down = false;
        set_pushed(hwnd, false);
        click(hwnd);
      }
      return 0;
    case WM_CHAR:
      // Push buttons ignore these characters because set_check returns early for them.
      if (wparam == '+' || wparam == '=') set_check(hwnd, BST_CHECKED);
      if (wparam == '-') set_check(hwnd, BST_UNCHECKED);
      return 0;
    case WM_SETFOCUS: redraw(hwnd); return 0;
    case WM_KILLFOCUS:
      // Losing the focus cancels a press under way: with both flags cleared, the later release of
      // the mouse or the key does not click.
      w->space_down = false;
      w->tracking = false;
      set_pushed(hwnd, false);
      return 0;
    default: return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace win32
