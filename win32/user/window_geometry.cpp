/*
 * Moves, sizes, shows and hides windows, and answers queries about their rectangles. A change is
 * first offered to the window's procedure, then stored in the window, and for a top-level window
 * passed on to its backing image and driver surface; repainting, activation and the closing
 * message follow. A child's rectangle is kept relative to its parent's client area. Messages run
 * program code that may destroy the window, so it is looked up again after they are sent.
 */
#include <windows.h>

#include "user/frame_metrics.h"
#include "user/layer_driver.h"
#include "user/painting.h"
#include "user/window_images.h"
#include "user/window_proc_call.h"
#include "user/window_tree.h"

namespace win32 {
namespace {

ScreenRect to_screen_rect(const RECT& r) { return ScreenRect{r.left, r.top, r.right, r.bottom}; }

void sync_surface_geometry(Window& w) {
  if (!w.surface) return;
  if (Driver* driver = layer_driver()) driver->set_geometry(w.surface, to_screen_rect(w.rect), to_screen_rect(w.client));
}

// Hidden wins over minimised when the style says both, and activation is asked for only in the
// normal state.
void sync_surface_state(Window& w, bool activate) {
  if (!w.surface) return;
  Driver* driver = layer_driver();
  if (!driver) return;
  ShowState state = !(w.style & WS_VISIBLE) ? ShowState::hidden
                    : (w.style & WS_MINIMIZE) ? ShowState::minimized
                                              : ShowState::normal;
  driver->show(w.surface, state, activate && state == ShowState::normal);
}

}  // namespace

// A frame wider than the window leaves an empty client area, not an inverted one: a window from 0
// to 10 with insets of 8 on both sides gives left 8 and right 2, and right is then raised to 8.
void compute_client(Window& w) {
  FrameInsets f = frame_insets(w.style, w.ex_style, false);
  w.client = RECT{w.rect.left + f.left, w.rect.top + f.top, w.rect.right - f.right, w.rect.bottom - f.bottom};
  if (w.client.right < w.client.left) w.client.right = w.client.left;
  if (w.client.bottom < w.client.top) w.client.bottom = w.client.top;
}

void change_window_pos(HWND hwnd, int x, int y, int cx, int cy, UINT flags, Minimize minimize) {
  Window* w = peek_window(hwnd);
  if (!w) return;
  WINDOWPOS pos{hwnd, nullptr, x, y, cx, cy, flags};
  // The current values are filled in because the new rectangle is later built from pos without
  // looking at these two flags again.
  if (flags & SWP_NOMOVE) {
    pos.x = w->rect.left;
    pos.y = w->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    pos.cx = w->rect.right - w->rect.left;
    pos.cy = w->rect.bottom - w->rect.top;
  }
  // The procedure receives a pointer to pos and may alter the position, size or flags, which is
  // why the code below reads pos and not the parameters.
  send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  w = peek_window(hwnd);
  if (!w) return;

  // The old state is taken only now, because the procedure may have moved or shown the window
  // itself while handling the message.
  bool was_visible = (w->style & WS_VISIBLE) != 0;
  bool was_minimized = (w->style & WS_MINIMIZE) != 0;
  RECT old_client = w->client;
  if (pos.cx < 0) pos.cx = 0;
  if (pos.cy < 0) pos.cy = 0;
  w->rect = RECT{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
  compute_client(*w);
  // Hiding comes second, so it wins if both flags are set.
  if (pos.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (pos.flags & SWP_HIDEWINDOW) w->style &= ~DWORD(WS_VISIBLE);
  if (!is_child(*w)) {
    if (minimize == Minimize::minimize) w->style |= WS_MINIMIZE;
    if (minimize == Minimize::restore) w->style &= ~DWORD(WS_MINIMIZE);
  }
  bool visible = (w->style & WS_VISIBLE) != 0;
  bool minimized = (w->style & WS_MINIMIZE) != 0;
  // Only the size counts: a client area moved from 0..100 to 20..120 is not resized.
  bool resized = (old_client.right - old_client.left) != (w->client.right - w->client.left) ||
                 (old_client.bottom - old_client.top) != (w->client.bottom - w->client.top);

  if (!is_child(*w)) {
    if (resized) fit_backing_image(*w);
    sync_surface_geometry(*w);
    bool activate = visible && !minimized && !(pos.flags & SWP_NOACTIVATE);
    sync_surface_state(*w, activate);
  }
  // What becomes visible, or changes size, is painted afresh.
  if (visible && ((!was_visible) || (was_minimized && !minimized) || resized)) invalidate_window(hwnd, nullptr, true);
  if (is_child(*w) && (was_visible != visible || resized || old_client.left != w->client.left ||
                       old_client.top != w->client.top)) {
    // The parent shows through where a child was and no longer is.
    RECT uncovered = rect_union(old_client, w->client);
    invalidate_window(w->parent, &uncovered, true);
  }

  if (!is_child(*w)) {
    // The driver already got its activation request through sync_surface_state, hence the false
    // for tell_driver. A window that was hidden or newly minimised while active hands activation
    // to another.
    if (visible && !minimized && !(pos.flags & SWP_NOACTIVATE) && user_state().active != hwnd)
      set_active_window(hwnd, WA_ACTIVE, false);
    else if ((!visible || (minimized && !was_minimized)) && user_state().active == hwnd)
      activate_other_than(hwnd);
  }
  if (!peek_window(hwnd)) return;
  send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

}  // namespace win32

using namespace win32;

BOOL WINAPI SetWindowPos(HWND hWnd, HWND, int X, int Y, int cx, int cy, UINT uFlags) {
  Window* w = find_window(hWnd);
  if (!w) return FALSE;
  change_window_pos(hWnd, X, Y, cx, cy, uFlags);
  return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
  Window* w = find_window(hWnd);
  if (!w) return FALSE;
  if (!lpRect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // For a child at 10,20 whose parent's client area starts at 100,50 on the screen, the answer
  // starts at 110,70.
  RECT r = w->rect;
  if (is_child(*w)) {
    POINT origin = client_origin_on_screen(w->parent);
    r = RECT{r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
  }
  *lpRect = r;
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
  Window* w = find_window(hWnd);
  if (!w) return FALSE;
  if (!lpRect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpRect = client_bounds(*w);
  return TRUE;
}
