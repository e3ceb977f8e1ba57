// The built-in "STATIC" class: text on the parent's background, wrapped at words.
#include <windows.h>

#include "user/control_paint.h"
#include "user/painting.h"
#include "user/user_state.h"
#include "user/window_class.h"

namespace win32 {

// WM_PAINT fills the background and draws the text in one pass, so WM_ERASEBKGND can answer 1
// without erasing. A handle whose window is gone gets 0 for every message.
LRESULT CALLBACK static_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = peek_window(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (!dc) return 0;
      fill_parent_background(hwnd, dc);
      // Looked up again because filling the parent's background may run a window procedure that
      // destroys this window. EndPaint still follows either way.
      if (Window* again = peek_window(hwnd)) {
        UINT align = (again->style & SS_CENTER) ? DT_CENTER : DT_LEFT;
        draw_control_text(hwnd, dc, client_bounds(*again), align | DT_WORDBREAK | DT_EXPANDTABS,
                          GetSysColor(COLOR_WINDOWTEXT));
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wparam);
      if (LOWORD(lparam)) invalidate_window(hwnd, nullptr, false);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcW(hwnd, message, wparam, lparam);
      // Goes by handle, not through w, which may be stale once DefWindowProcW has run.
      invalidate_window(hwnd, nullptr, false);
      return r;
    }
    default: return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace win32
