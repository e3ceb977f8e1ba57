/*
 * Holds the single UserState and answers questions about windows by handle. The helpers climb from
 * a child through its parent handles, looking each one up afresh, and stop at the first window
 * without WS_CHILD or at a missing parent.
 */
#include "user/user_state.h"

namespace win32 {

UserState& user_state() {
  static UserState state;
  return state;
}

Window* peek_window(HWND hwnd) { return user_state().windows.get(handle_value(hwnd)); }

Window* find_window(HWND hwnd) {
  Window* w = peek_window(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

bool is_child(const Window& w) { return (w.style & WS_CHILD) != 0; }

HWND root_of(HWND hwnd) {
  Window* w = peek_window(hwnd);
  while (w && is_child(*w)) {
    Window* parent = peek_window(w->parent);
    if (!parent) break;
    w = parent;
  }
  return w ? w->hwnd : nullptr;
}

bool is_drawable(HWND hwnd) {
  Window* w = peek_window(hwnd);
  while (w) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (!is_child(*w)) return !(w->style & WS_MINIMIZE);
    w = peek_window(w->parent);
  }
  return false;
}

// Adds up the client offsets of each child level: a child at (10, 20) inside a child at (5, 5)
// gives (15, 25). A top-level window or an unknown handle gives (0, 0).
POINT client_origin_in_root(HWND hwnd) {
  POINT p{0, 0};
  Window* w = peek_window(hwnd);
  while (w && is_child(*w)) {
    p.x += w->client.left;
    p.y += w->client.top;
    Window* parent = peek_window(w->parent);
    if (!parent) break;
    w = parent;
  }
  return p;
}

POINT client_origin_on_screen(HWND hwnd) {
  POINT p = client_origin_in_root(hwnd);
  if (Window* root = peek_window(root_of(hwnd))) {
    p.x += root->client.left;
    p.y += root->client.top;
  }
  return p;
}

}  // namespace win32
