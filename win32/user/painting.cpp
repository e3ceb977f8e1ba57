/*
 * Keeps one update rectangle per window, finds the window that owes the next WM_PAINT, and hands
 * out device contexts that draw into the root window's backing image. Invalidating grows `update`;
 * BeginPaint takes it and clears it. Releasing a context adds the drawn area to the root's
 * `unpresented` rectangle, which present_if_settled passes to the driver only when no drawable
 * window in the tree still waits, so a half-painted tree is held back. Window procedures called
 * from here may destroy windows, so a window needed after such a call is looked up again.
 */
#include "user/painting.h"

#include <algorithm>

#include "gdi/window_dc.h"
#include "user/layer_driver.h"
#include "user/window_images.h"
#include "user/window_proc_call.h"

namespace win32 {
namespace {

RECT offset(RECT r, POINT by) { return RECT{r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y}; }

// Counts an update only on a drawable window, so one left on a hidden child does not hold back the
// presenting of the whole tree.
bool tree_needs_paint(HWND hwnd) {
  Window* w = peek_window(hwnd);
  if (!w) return false;
  if (!rect_empty(w->update) && is_drawable(hwnd)) return true;
  for (HWND child : w->children)
    if (tree_needs_paint(child)) return true;
  return false;
}

HWND first_needing_paint(HWND hwnd) {
  Window* w = peek_window(hwnd);
  // A hidden window ends the search for its whole subtree, as does a minimised top-level one;
  // their update rectangles stay as they are.
  if (!w || !(w->style & WS_VISIBLE)) return nullptr;
  if (!is_child(*w) && (w->style & WS_MINIMIZE)) return nullptr;
  if (!rect_empty(w->update)) return hwnd;
  // Bottom of the z-order first, so that a sibling above paints over one below.
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
    if (HWND found = first_needing_paint(*it)) return found;
  return nullptr;
}

// The part of a window's client area that its ancestors let it draw into, in its own
// client coordinates.
RECT visible_client(HWND hwnd) {
  Window* w = peek_window(hwnd);
  if (!w || !is_drawable(hwnd)) return RECT{};
  POINT origin = client_origin_in_root(hwnd);
  RECT visible = offset(client_bounds(*w), origin);
  Window* a = w;
  // Works in root coordinates and narrows by each parent in turn. A child client at
  // {50,40,250,140} in a 200 by 100 root is cut to {50,40,200,100}, which is returned as
  // {0,0,150,60}.
  while (a && is_child(*a)) {
    Window* parent = peek_window(a->parent);
    if (!parent) break;
    RECT parent_client = offset(client_bounds(*parent), client_origin_in_root(parent->hwnd));
    visible = rect_intersect(visible, parent_client);
    a = parent;
  }
  return offset(visible, POINT{-origin.x, -origin.y});
}

void present_root(Window& root) {
  if (rect_empty(root.unpresented) || !root.image || !root.surface || !is_drawable(root.hwnd)) return;
  unpark(root);
  Driver* driver = layer_driver();
  if (!driver) return;
  // Cairo requires a flush before the pixels are read directly, or pending drawing could be
  // missing from them.
  cairo_surface_flush(root.image.get());
  PixelView view;
  view.data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(root.image.get()));
  view.width = cairo_image_surface_get_width(root.image.get());
  view.height = cairo_image_surface_get_height(root.image.get());
  view.stride = cairo_image_surface_get_stride(root.image.get());
  RECT dirty = rect_intersect(root.unpresented, RECT{0, 0, view.width, view.height});
  // Cleared only once a driver is there to take the pixels; the early returns above keep the area
  // for a later attempt.
  root.unpresented = RECT{};
  if (rect_empty(dirty)) return;
  driver->present(root.surface, view, ScreenRect{dirty.left, dirty.top, dirty.right, dirty.bottom});
}

void mark_unpresented(HWND hwnd, RECT client_rect) {
  Window* root = peek_window(root_of(hwnd));
  if (!root) return;
  RECT in_root = offset(client_rect, client_origin_in_root(hwnd));
  in_root = rect_intersect(in_root, client_bounds(*root));
  if (!rect_empty(in_root)) root->unpresented = rect_union(root->unpresented, in_root);
}

gdi::WindowTarget target_for(HWND hwnd, RECT clip) {
  gdi::WindowTarget target;
  Window* root = peek_window(root_of(hwnd));
  if (!root) return target;
  // The image is fitted before its surface is taken, so the target refers to the image as it
  // stands afterwards.
  fit_backing_image(*root);
  target.surface = root->image.get();
  POINT origin = client_origin_in_root(hwnd);
  target.origin_x = origin.x;
  target.origin_y = origin.y;
  target.clip = rect_intersect(clip, visible_client(hwnd));
  lend_image_through(target);
  return target;
}

HDC make_dc(HWND hwnd, const gdi::WindowTarget& target) {
  HDC dc = gdi::create_window_dc(hwnd, target);
  // The hold taken here is paired with drop_dc_image in free_dc, so contexts from make_dc must be
  // released through free_dc.
  if (dc && target.surface) hold_dc_image(dc, target.surface);
  return dc;
}

BOOL free_dc(HDC dc) {
  BOOL released = gdi::release_window_dc(dc);
  if (released) drop_dc_image(dc);
  return released;
}

void send_erase(HWND hwnd, HDC dc, bool* erased) {
  *erased = call_window_proc(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
}

}  // namespace

// Right and bottom are exclusive, and an inverted rectangle counts as empty too. rect_intersect
// relies on this: {0,0,10,10} with {20,0,30,10} gives left 20 and right 10, returned as all zeros.
bool rect_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT rect_intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return rect_empty(r) ? RECT{} : r;
}

RECT rect_union(const RECT& a, const RECT& b) {
  // An empty operand is skipped, because its zeros would otherwise stretch the result to the
  // origin: {50,50,60,60} would become {0,0,60,60}.
  if (rect_empty(a)) return b;
  if (rect_empty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

RECT client_bounds(const Window& w) { return RECT{0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top}; }

void invalidate_window(HWND hwnd, const RECT* rect, bool erase) {
  Window* w = peek_window(hwnd);
  if (!w) return;
  RECT area = rect ? rect_intersect(*rect, client_bounds(*w)) : client_bounds(*w);
  if (rect_empty(area)) return;
  w->update = rect_union(w->update, area);
  if (erase) w->erase_pending = true;
  if (w->style & WS_CLIPCHILDREN) return;
  std::vector<HWND> children = w->children;
  for (HWND child : children) {
    Window* c = peek_window(child);
    if (!c) continue;
    RECT in_child = rect_intersect(area, c->client);
    if (rect_empty(in_child)) continue;
    // Moves the overlap into the child's own coordinates for the recursion. Area {40,40,100,100}
    // over a child at {50,60,150,160} overlaps in {50,60,100,100}, passed on as {0,0,50,40}.
    in_child = offset(in_child, POINT{-c->client.left, -c->client.top});
    invalidate_window(child, &in_child, erase);
  }
}

HWND window_needing_paint(HWND filter) {
  if (filter == reinterpret_cast<HWND>(-1)) return nullptr;
  if (filter) {
    // A window filter limits the paint, like the posted messages, to that window and its
    // descendants.
    HWND found = first_needing_paint(filter);
    // The search starts at the filter window and does not look at its ancestors, so is_drawable is
    // asked as well.
    return found && is_drawable(found) ? found : nullptr;
  }
  for (HWND root : user_state().top_levels)
    if (HWND found = first_needing_paint(root)) return found;
  return nullptr;
}

void present_if_settled(HWND root) {
  if (tree_needs_paint(root)) return;
  if (Window* r = peek_window(root)) present_root(*r);
}

void present_all_pending() {
  // By index: presenting hands pixels to the driver, which delivers no events meanwhile,
  // but a list that changed anyway is still walked safely.
  const std::vector<HWND>& roots = user_state().top_levels;
  for (size_t i = 0; i < roots.size(); ++i)
    if (Window* r = peek_window(roots[i])) present_root(*r);
}

}  // namespace win32

using namespace win32;

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  if (!hWnd) {
    std::vector<HWND> roots = user_state().top_levels;
    for (HWND root : roots) invalidate_window(root, nullptr, bErase != FALSE);
    return TRUE;
  }
  if (!find_window(hWnd)) return FALSE;
  invalidate_window(hWnd, lpRect, bErase != FALSE);
  return TRUE;
}

BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect) {
  if (!hWnd) return InvalidateRect(nullptr, nullptr, TRUE);
  Window* w = find_window(hWnd);
  if (!w) return FALSE;
  if (!lpRect) {
    w->update = RECT{};
    w->erase_pending = false;
    return TRUE;
  }
  // The region is kept as its bounds; a validated rectangle removes what it covers across
  // the whole width or height of those bounds.
  RECT& u = w->update;
  RECT v = *lpRect;
  // Only a cut that leaves a rectangle is made. From {0,0,100,100}, validating {0,0,100,40} leaves
  // {0,40,100,100}, while {0,30,100,60} or {10,10,50,50} changes nothing.
  if (v.left <= u.left && v.right >= u.right) {
    if (v.top <= u.top && v.bottom >= u.bottom)
      u = RECT{};
    else if (v.top <= u.top && v.bottom > u.top)
      u.top = v.bottom;
    else if (v.bottom >= u.bottom && v.top < u.bottom)
      u.bottom = v.top;
  } else if (v.top <= u.top && v.bottom >= u.bottom) {
    if (v.left <= u.left && v.right > u.left)
      u.left = v.right;
    else if (v.right >= u.right && v.left < u.right)
      u.right = v.left;
  }
  if (rect_empty(u)) {
    u = RECT{};
    w->erase_pending = false;
  }
  return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase) {
  Window* w = find_window(hWnd);
  if (!w) return FALSE;
  RECT update = w->update;
  bool pending = !rect_empty(update);
  if (lpRect) *lpRect = pending ? update : RECT{};
  if (pending && bErase && w->erase_pending) {
    // Cleared before the procedure runs, so a nested call does not send WM_ERASEBKGND again; it is
    // set again below if the window survives and did not erase. The update rectangle itself is
    // left pending.
    w->erase_pending = false;
    HDC dc = make_dc(hWnd, target_for(hWnd, update));
    bool erased = false;
    if (dc) {
      send_erase(hWnd, dc, &erased);
      free_dc(dc);
      mark_unpresented(hWnd, update);
    }
    if (Window* again = peek_window(hWnd); again && !erased) again->erase_pending = true;
  }
  return pending ? TRUE : FALSE;
}

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  Window* w = find_window(hWnd);
  if (!w) return nullptr;
  if (!lpPaint) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  RECT update = rect_intersect(w->update, client_bounds(*w));
  bool erase = w->erase_pending;
  // Taken before WM_ERASEBKGND is sent, so anything invalidated during the erase or the painting
  // is kept for another WM_PAINT.
  w->update = RECT{};
  w->erase_pending = false;
  HDC dc = make_dc(hWnd, target_for(hWnd, update));
  if (!dc) return nullptr;
  *lpPaint = PAINTSTRUCT{};
  lpPaint->hdc = dc;
  lpPaint->rcPaint = update;
  if (erase) {
    bool erased = false;
    send_erase(hWnd, dc, &erased);
    // fErase is TRUE only when an erase was due and the procedure returned zero, leaving the
    // background to the painting code.
    lpPaint->fErase = erased ? FALSE : TRUE;
  }
  return dc;
}

BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
  if (!lpPaint) return TRUE;
  bool is_window_dc = false;
  HWND owner = gdi::window_of_dc(lpPaint->hdc, &is_window_dc);
  if (!is_window_dc || owner != hWnd) return TRUE;
  free_dc(lpPaint->hdc);
  // The context is released even if the window was destroyed while painting; only marking and
  // presenting need the window.
  if (peek_window(hWnd)) {
    mark_unpresented(hWnd, lpPaint->rcPaint);
    present_if_settled(root_of(hWnd));
  }
  return TRUE;
}

HDC WINAPI GetDC(HWND hWnd) {
  if (!hWnd) return gdi::create_window_dc(nullptr, gdi::WindowTarget{});
  Window* w = find_window(hWnd);
  if (!w) return nullptr;
  return make_dc(hWnd, target_for(hWnd, client_bounds(*w)));
}

int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
  bool is_window_dc = false;
  HWND owner = gdi::window_of_dc(hDC, &is_window_dc);
  if (!is_window_dc || owner != hWnd) return 0;
  if (!free_dc(hDC)) return 0;
  if (Window* w = peek_window(hWnd)) {
    // What was drawn through the context is not tracked, so the whole client area is marked.
    mark_unpresented(hWnd, client_bounds(*w));
    present_if_settled(root_of(hWnd));
  }
  return 1;
}

BOOL WINAPI UpdateWindow(HWND hWnd) {
  if (!find_window(hWnd)) return FALSE;
  // Parents first, then their children, each only while it still has something to paint;
  // every step looks the windows up again because a WM_PAINT handler may destroy them.
  for (int guard = 0; guard < 1024; ++guard) {
    HWND next = first_needing_paint(hWnd);
    if (!next || !is_drawable(next)) break;
    Window* before = peek_window(next);
    // Copied by value, since the procedure may change the rectangle or destroy the window before
    // the comparison below.
    RECT update_before = before->update;
    call_window_proc(next, WM_PAINT, 0, 0);
    Window* after = peek_window(next);
    // A procedure that does not validate would be asked again forever.
    if (after && after->update.left == update_before.left && after->update.top == update_before.top &&
        after->update.right == update_before.right && after->update.bottom == update_before.bottom)
      break;
  }
  return TRUE;
}
