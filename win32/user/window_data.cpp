// A window's own data: the window longs, its text, and the simple queries on it.
#include <windows.h>

#include <cstring>

#include "user/window_proc_call.h"
#include "user/window_tree.h"

using namespace win32;

// Named indexes read the window's fields, and indexes from 0 up are byte offsets into its extra
// bytes. An answer of 0 may be a stored value as well as a failure.
LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) {
  Window* w = find_window(hWnd);
  if (!w) return 0;
  switch (nIndex) {
    case GWLP_USERDATA: return w->user_data;
    case GWLP_ID: return LONG_PTR(w->id);
    // Going through LONG extends the sign: on a 64-bit build a style of 0x80000000 comes back as
    // 0xFFFFFFFF80000000.
    case GWL_STYLE: return LONG_PTR(LONG(w->style));
    case GWL_EXSTYLE: return LONG_PTR(LONG(w->ex_style));
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    default: break;
  }
  // The whole value must fit: with 16 extra bytes and 8-byte pointers, offset 8 is the last one
  // accepted. The sign is tested first because a negative index would turn into a huge size_t.
  if (nIndex >= 0 && size_t(nIndex) + sizeof(LONG_PTR) <= w->extra.size()) {
    LONG_PTR value;
    // Copied by bytes because the offset need not be aligned for a LONG_PTR.
    std::memcpy(&value, w->extra.data() + nIndex, sizeof value);
    return value;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  Window* w = find_window(hWnd);
  if (!w) return 0;
  LONG_PTR old = 0;
  switch (nIndex) {
    case GWLP_USERDATA:
      old = w->user_data;
      w->user_data = dwNewLong;
      return old;
    case GWLP_ID:
      old = LONG_PTR(w->id);
      w->id = UINT_PTR(dwNewLong);
      return old;
    case GWL_STYLE:
      old = LONG_PTR(LONG(w->style));
      w->style = DWORD(dwNewLong);
      return old;
    case GWL_EXSTYLE:
      old = LONG_PTR(LONG(w->ex_style));
      w->ex_style = DWORD(dwNewLong);
      return old;
    case GWLP_WNDPROC:
      // A null procedure is refused and the current one stays, since call_window_proc answers 0
      // without delivering anything to a window that has none.
      if (!dwNewLong) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(dwNewLong);
      return old;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(dwNewLong);
      return old;
    default: break;
  }
  if (nIndex >= 0 && size_t(nIndex) + sizeof(LONG_PTR) <= w->extra.size()) {
    std::memcpy(&old, w->extra.data() + nIndex, sizeof old);
    std::memcpy(w->extra.data() + nIndex, &dwNewLong, sizeof dwNewLong);
    return old;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

BOOL WINAPI IsWindow(HWND hWnd) { return peek_window(hWnd) ? TRUE : FALSE; }

// Climbs from the window through its parents. A child counts as visible only if it and each
// ancestor up to the top-level window have WS_VISIBLE; a missing window anywhere on the way gives
// FALSE.
BOOL WINAPI IsWindowVisible(HWND hWnd) {
  Window* w = peek_window(hWnd);
  while (w) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (!is_child(*w)) return TRUE;
    w = peek_window(w->parent);
  }
  return FALSE;
}

BOOL WINAPI IsIconic(HWND hWnd) {
  Window* w = peek_window(hWnd);
  return (w && (w->style & WS_MINIMIZE)) ? TRUE : FALSE;
}

HWND WINAPI GetParent(HWND hWnd) {
  Window* w = find_window(hWnd);
  if (!w) return nullptr;
  if (is_child(*w)) return w->parent;
  // A top-level popup answers its owner; any other top-level window has no parent.
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
  Window* w = find_window(hDlg);
  if (!w) return nullptr;
  // Looks at direct children only, and the first match wins when ids repeat. The id is widened
  // without its sign, so -1 is looked up as 0xFFFFFFFF.
  for (HWND child : w->children)
    if (Window* c = peek_window(child); c && c->id == UINT_PTR(unsigned(nIDDlgItem))) return child;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

// Calls the procedure directly rather than through call_window_proc, so a message that a
// subclassing procedure passes on is not logged a second time.
LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (!lpPrevWndFunc) return 0;
  return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

// The text is handed to the window's procedure as WM_SETTEXT, and its answer decides the result.
BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  if (!find_window(hWnd)) return FALSE;
  return send(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  // The buffer is emptied before the window is looked up, so a caller that ignores a failure finds
  // an empty string and not old contents.
  if (lpString && nMaxCount > 0) lpString[0] = 0;
  if (!find_window(hWnd)) return 0;
  if (!lpString || nMaxCount <= 0) return 0;
  return int(send(hWnd, WM_GETTEXT, WPARAM(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}
