// DefWindowProcW: what a window does with a message its procedure passes on.
#include <windows.h>

#include <algorithm>

#include "user/frame_metrics.h"
#include "user/layer_driver.h"
#include "user/painting.h"
#include "user/window_proc_call.h"
#include "user/window_icon.h"
#include "user/window_tree.h"

namespace win32 {
namespace {

void set_text(HWND hwnd, LPCWSTR text) {
  Window* w = peek_window(hwnd);
  if (!w) return;
  // A null text clears the title, just as an empty one does.
  w->text = text ? std::u16string(text) : std::u16string();
  if (w->surface)
    if (Driver* driver = layer_driver()) driver->set_title(w->surface, w->text);
}

LRESULT erase_background(HWND hwnd, HDC dc) {
  Window* w = peek_window(hwnd);
  // Returning 0 tells the sender that the background was not erased.
  if (!w || !w->cls || !w->cls->background || !dc) return 0;
  RECT area = client_bounds(*w);
  // FillRect takes a system colour's value + 1 as a brush, as the class record may hold.
  return FillRect(dc, &area, w->cls->background) ? 1 : 0;
}

}  // namespace

// Sends WM_SIZE and WM_MOVE only for what differs from the last report, so repeated calls with
// nothing changed stay silent. Minimizing counts as a size change even when the client size is the
// same.
void report_size_and_move(HWND hwnd) {
  Window* w = peek_window(hwnd);
  if (!w) return;
  SIZE size{w->client.right - w->client.left, w->client.bottom - w->client.top};
  bool minimized = (w->style & WS_MINIMIZE) != 0;
  if (!w->size_reported || size.cx != w->reported_size.cx || size.cy != w->reported_size.cy ||
      minimized != w->reported_minimized) {
    // Recorded before the send: a handler that resizes the window can lead back here, and must be
    // compared with the size it is being told now.
    w->size_reported = true;
    w->reported_size = size;
    w->reported_minimized = minimized;
    send(hwnd, WM_SIZE, minimized ? SIZE_MINIMIZED : SIZE_RESTORED, MAKELPARAM(size.cx, size.cy));
    // The WM_SIZE handler may have destroyed the window, so the old pointer can't be used. The
    // origin below is also read after it, which picks up a move the handler made.
    w = peek_window(hwnd);
    if (!w) return;
  }
  POINT origin{w->client.left, w->client.top};
  if (!w->move_reported || origin.x != w->reported_origin.x || origin.y != w->reported_origin.y) {
    w->move_reported = true;
    w->reported_origin = origin;
    send(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  }
}

}  // namespace win32

using namespace win32;

LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  Window* w = find_window(hWnd);
  if (!w) return 0;
  switch (Msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // A value below 0x10000 is an ordinal or atom and not a pointer, so reading it as a string
      // would fault.
      if (cs && cs->lpszName && reinterpret_cast<uintptr_t>(cs->lpszName) >= 0x10000) set_text(hWnd, cs->lpszName);
      // CreateWindowExW takes a zero answer as a refusal and frees the window.
      return TRUE;
    }
    case WM_NCCALCSIZE:
      // Handles the form where lParam is a single RECT, the one CreateWindowExW sends: the window
      // rectangle comes in and the client rectangle goes out in its place.
      if (!wParam && lParam) {
        auto* r = reinterpret_cast<RECT*>(lParam);
        FrameInsets f = frame_insets(w->style, w->ex_style, false);
        r->left += f.left;
        r->top += f.top;
        // A window smaller than its frame gets an empty client area instead of an inverted one.
        // With left 0, right 10 and insets of 8, left becomes 8 and right max(8, 2) = 8.
        r->right = std::max(r->left, r->right - f.right);
        r->bottom = std::max(r->top, r->bottom - f.bottom);
      }
      return 0;
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of a WM_SYSCOMMAND wParam itself, so they are masked off
      // before comparing.
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE: ShowWindow(hWnd, SW_MINIMIZE); break;
        case SC_RESTORE: ShowWindow(hWnd, SW_RESTORE); break;
        // Goes through WM_CLOSE, not straight to DestroyWindow, so the window's own procedure can
        // ask the user or refuse.
        case SC_CLOSE: send(hWnd, WM_CLOSE); break;
        default: break;
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      if (BeginPaint(hWnd, &ps)) EndPaint(hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return erase_background(hWnd, reinterpret_cast<HDC>(wParam));
    case WM_SETTEXT:
      set_text(hWnd, reinterpret_cast<LPCWSTR>(lParam));
      return TRUE;
    case WM_GETTEXT: {
      auto* out = reinterpret_cast<WCHAR*>(lParam);
      if (!out || wParam == 0) return 0;
      // wParam counts the terminator too: for a size of 5 and the text "Window", four characters
      // and the null are written and 4 is returned.
      size_t n = std::min(w->text.size(), size_t(wParam) - 1);
      std::copy(w->text.begin(), w->text.begin() + ptrdiff_t(n), out);
      out[n] = 0;
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: return LRESULT(w->text.size());
    case WM_SETFONT: return 0;
    case WM_GETFONT: return 0;
    case WM_SETICON: return set_window_icon(hWnd, wParam, reinterpret_cast<HICON>(lParam));
    case WM_GETICON: return window_icon(hWnd, wParam);
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the top-level window, whichever of its windows has the focus.
      if (wParam == VK_F4) return send(root_of(hWnd), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_RBUTTONUP: {
      // The release of the right button is what asks a window for its context menu, at
      // the point on the screen.
      POINT origin = client_origin_on_screen(hWnd);
      // The mouse position is relative to the client area, and its signed halves can be negative
      // while the mouse is captured. Client point (10, 20) with the origin at (300, 200) becomes
      // (310, 220).
      int x = GET_X_LPARAM(lParam) + origin.x, y = GET_Y_LPARAM(lParam) + origin.y;
      return send(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(x, y));
    }
    case WM_CONTEXTMENU:
      // An unhandled request climbs from child to parent. The point is already in screen
      // coordinates and wParam still names the window clicked, so both pass on unchanged.
      if (is_child(*w) && peek_window(w->parent)) return send(w->parent, WM_CONTEXTMENU, wParam, lParam);
      return 0;
    case WM_WINDOWPOSCHANGED:
      report_size_and_move(hWnd);
      return 0;
    case WM_SHOWWINDOW:
      // ShowWindow has already decided; only the owner's notices are carried out here.
      if (lParam == SW_PARENTCLOSING || lParam == SW_PARENTOPENING) follow_owner(hWnd, wParam != FALSE);
      return 0;
    case WM_ACTIVATE:
      // A nonzero high word means the window is minimized, and then it does not take the focus.
      if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) set_focus_window(hWnd);
      return 0;
    default: return 0;
  }
}
