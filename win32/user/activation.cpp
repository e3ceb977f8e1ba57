// Activation and keyboard focus. One window is active (the foreground window, always a
// top-level one) and one window has the focus, inside the active window's tree.
#include <windows.h>

#include "user/layer_driver.h"
#include "user/window_proc_call.h"
#include "user/window_tree.h"

namespace win32 {
namespace {

bool in_tree(HWND root, HWND hwnd) { return hwnd && root_of(hwnd) == root; }

// The low word says how the window is activated or deactivated, the high word whether it is
// minimized.
WPARAM activate_wparam(WORD how, HWND hwnd) {
  Window* w = peek_window(hwnd);
  bool minimized = w && (w->style & WS_MINIMIZE);
  return MAKEWPARAM(how, minimized ? 1 : 0);
}

}  // namespace

// The new window is recorded before any message goes out, so procedures that ask already see it.
// Each send can run code that activates or destroys windows, so handles are looked up again after
// it. The focus is only taken from the old tree here, not given to the new window. Null leaves no
// window active.
void set_active_window(HWND hwnd, WORD how, bool tell_driver) {
  UserState& state = user_state();
  HWND old = state.active;
  if (old == hwnd) return;
  state.active = hwnd;
  if (peek_window(old)) send(old, WM_ACTIVATE, activate_wparam(WA_INACTIVE, old), reinterpret_cast<LPARAM>(hwnd));
  // The focus cannot stay in a window that is no longer active.
  if (state.focus && !in_tree(hwnd, state.focus)) {
    HWND lost = state.focus;
    // Cleared before the message, so that the procedure losing the focus no longer finds itself
    // focused.
    state.focus = nullptr;
    if (peek_window(lost)) send(lost, WM_KILLFOCUS, 0, 0);
  }
  if (state.active != hwnd) return;  // a procedure activated something else meanwhile
  Window* w = peek_window(hwnd);
  if (!w) return;
  if (tell_driver && w->surface && (w->style & WS_VISIBLE) && !(w->style & WS_MINIMIZE)) {
    if (Driver* driver = layer_driver()) driver->activate(w->surface);
  }
  send(hwnd, WM_ACTIVATE, activate_wparam(how, hwnd), reinterpret_cast<LPARAM>(old));
}

// Prefers the owner of the leaving window, then searches top_levels from its back. If no window is
// eligible, none is active afterwards.
void activate_other_than(HWND leaving) {
  UserState& state = user_state();
  auto eligible = [&](HWND h) {
    Window* w = peek_window(h);
    return h != leaving && w && !w->destroying && (w->style & WS_VISIBLE) && !(w->style & WS_MINIMIZE);
  };
  HWND next = nullptr;
  if (Window* w = peek_window(leaving); w && eligible(w->owner)) next = w->owner;
  if (!next) {
    for (auto it = state.top_levels.rbegin(); it != state.top_levels.rend(); ++it)
      if (eligible(*it)) {
        next = *it;
        break;
      }
  }
  set_active_window(next);
}

// Activates the window's root first if needed, and returns the window that had the focus. Null
// takes the focus away without activating anything.
HWND set_focus_window(HWND hwnd) {
  UserState& state = user_state();
  HWND old = state.focus;
  if (old == hwnd) return old;
  if (hwnd) {
    HWND root = root_of(hwnd);
    if (state.active != root) {
      set_active_window(root);
      if (!peek_window(hwnd)) return old;
      // A procedure has already moved the focus here during the activation; going on would send
      // WM_SETFOCUS twice.
      if (state.focus == hwnd) return old;
      // The activation may have cleared the focus and sent WM_KILLFOCUS already, so the old window
      // is read again lest it be told twice.
      old = state.focus;
    }
  }
  state.focus = hwnd;
  if (peek_window(old)) send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // The procedure that lost the focus may have moved it again or destroyed this window.
  if (hwnd && state.focus == hwnd && peek_window(hwnd)) send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

}  // namespace win32

using namespace win32;

BOOL WINAPI SetForegroundWindow(HWND hWnd) {
  if (!find_window(hWnd)) return FALSE;
  HWND root = root_of(hWnd);
  Window* w = peek_window(root);
  if (user_state().active == root) {
    // set_active_window returns at once for the window that is already active, so the driver is
    // asked directly.
    if (w && w->surface && (w->style & WS_VISIBLE) && !(w->style & WS_MINIMIZE))
      if (Driver* driver = layer_driver()) driver->activate(w->surface);
    return TRUE;
  }
  set_active_window(root);
  return TRUE;
}

HWND WINAPI GetForegroundWindow(void) { return peek_window(user_state().active) ? user_state().active : nullptr; }

HWND WINAPI GetFocus(void) { return peek_window(user_state().focus) ? user_state().focus : nullptr; }

HWND WINAPI SetFocus(HWND hWnd) {
  if (hWnd && !find_window(hWnd)) return nullptr;
  HWND old = set_focus_window(hWnd);
  // The old window may have been destroyed by a procedure while the focus moved.
  return peek_window(old) ? old : nullptr;
}
