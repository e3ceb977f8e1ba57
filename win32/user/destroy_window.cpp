// DestroyWindow: owned windows first, then WM_DESTROY from the window down through its
// children while they all still exist, then WM_NCDESTROY from the deepest child back up,
// and only then are the handles freed.
#include <windows.h>

#include <algorithm>

#include "gdi/idle_memory.h"
#include "user/layer_driver.h"
#include "user/message_queue.h"
#include "user/painting.h"
#include "user/shell_hooks.h"
#include "user/window_proc_call.h"
#include "user/window_tree.h"

namespace win32 {
namespace {

void collect_pre_order(HWND hwnd, std::vector<HWND>& out) {
  Window* w = peek_window(hwnd);
  if (!w) return;
  out.push_back(hwnd);
  std::vector<HWND> children = w->children;
  for (HWND child : children) collect_pre_order(child, out);
}

}  // namespace

void free_window(HWND hwnd) {
  UserState& state = user_state();
  Window* w = peek_window(hwnd);
  if (!w) return;
  purge_window_messages(hwnd);
  if (auto forget = shell_hooks().window_destroyed) forget(hwnd);
  if (w->surface) {
    if (Driver* driver = peek_layer_driver()) driver->destroy_surface(w->surface);
    w->surface = 0;
  }
  if (Window* parent = peek_window(w->parent)) {
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
  }
  state.top_levels.erase(std::remove(state.top_levels.begin(), state.top_levels.end(), hwnd), state.top_levels.end());
  if (state.active == hwnd) state.active = nullptr;
  if (state.focus == hwnd) state.focus = nullptr;
  if (state.capture == hwnd) state.capture = nullptr;
  if (w->cls) --w->cls->windows;
  // The window's image serves the next window or bitmap of its size.
  gdi::pool_image(w->image.release());
  // The record dies only once it is out of the table, so nothing reaches it half torn down.
  std::unique_ptr<Window> gone = state.windows.take(handle_value(hwnd));
}

}  // namespace win32

using namespace win32;

BOOL WINAPI DestroyWindow(HWND hWnd) {
  Window* w = find_window(hWnd);
  if (!w) return FALSE;
  if (w->destroying) return TRUE;
  UserState& state = user_state();

  std::vector<HWND> tree;
  collect_pre_order(hWnd, tree);
  for (HWND h : tree)
    if (Window* t = peek_window(h)) t->destroying = true;

  bool child = is_child(*w);
  HWND parent_of_child = child ? w->parent : nullptr;
  RECT area = w->client;
  if (child && !(w->ex_style & WS_EX_NOPARENTNOTIFY)) {
    Window* parent = peek_window(w->parent);
    if (parent && !parent->destroying)
      send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, w->id), reinterpret_cast<LPARAM>(hWnd));
  }

  if (!child) {
    std::vector<HWND> owned;
    for (HWND top : state.top_levels)
      if (Window* t = peek_window(top); t && t->owner == hWnd) owned.push_back(top);
    for (HWND o : owned) DestroyWindow(o);
  }

  if (Window* self = peek_window(hWnd); self && (self->style & WS_VISIBLE)) {
    change_window_pos(hWnd, 0, 0, 0, 0,
                      SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (state.active == hWnd) activate_other_than(hWnd);
  if (state.focus && std::find(tree.begin(), tree.end(), state.focus) != tree.end()) {
    HWND lost = state.focus;
    state.focus = nullptr;
    send(lost, WM_KILLFOCUS, 0, 0);
  }
  if (state.capture && std::find(tree.begin(), tree.end(), state.capture) != tree.end()) state.capture = nullptr;

  for (HWND h : tree) send(h, WM_DESTROY);
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) send(*it, WM_NCDESTROY);
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) free_window(*it);
  // The parent shows where the child was.
  if (Window* parent = peek_window(parent_of_child); parent && !parent->destroying)
    invalidate_window(parent_of_child, &area, true);
  return TRUE;
}
