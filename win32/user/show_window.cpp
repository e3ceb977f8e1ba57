// ShowWindow: each command as a visibility, a minimised state and whether to activate,
// carried out through the same position change SetWindowPos makes.
#include <windows.h>

#include <cstdio>

#include "user/window_proc_call.h"
#include "user/window_tree.h"

namespace win32 {
namespace {

struct ShowPlan {
  bool hide = false;
  Minimize minimize = Minimize::keep;
  bool activate = false;
};

bool plan_for(int command, ShowPlan* plan) {
  switch (command) {
    case SW_HIDE: plan->hide = true; return true;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT: *plan = {false, Minimize::restore, true}; return true;
    case SW_SHOWMAXIMIZED: {
      static bool told = false;
      if (!told) {
        told = true;
        std::fprintf(stderr, "vistrel: maximised windows are not supported; the window is shown at its size\n");
      }
      *plan = {false, Minimize::restore, true};
      return true;
    }
    case SW_SHOWNOACTIVATE: *plan = {false, Minimize::restore, false}; return true;
    case SW_SHOW: *plan = {false, Minimize::keep, true}; return true;
    case SW_SHOWNA: *plan = {false, Minimize::keep, false}; return true;
    case SW_SHOWMINIMIZED: *plan = {false, Minimize::minimize, true}; return true;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: *plan = {false, Minimize::minimize, false}; return true;
    default: return false;
  }
}

}  // namespace
}  // namespace win32

using namespace win32;

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  Window* w = find_window(hWnd);
  if (!w) return FALSE;
  ShowPlan plan;
  if (!plan_for(nCmdShow, &plan)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The program's own word on the window outweighs what its owner's minimising did.
  w->hidden_by_owner = false;
  bool was_visible = (w->style & WS_VISIBLE) != 0;
  bool child = is_child(*w);
  constexpr UINT keep_place = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;

  if (plan.hide) {
    if (!was_visible) return FALSE;
    send(hWnd, WM_SHOWWINDOW, FALSE, 0);
    if (!peek_window(hWnd)) return TRUE;
    change_window_pos(hWnd, 0, 0, 0, 0, keep_place | SWP_HIDEWINDOW | SWP_NOACTIVATE);
    return TRUE;
  }

  // Child windows are never minimised or activated.
  if (child) {
    plan.minimize = Minimize::keep;
    plan.activate = false;
  }
  bool minimized = (w->style & WS_MINIMIZE) != 0;
  bool state_change = (plan.minimize == Minimize::minimize && !minimized) ||
                      (plan.minimize == Minimize::restore && minimized);
  bool will_be_minimized = plan.minimize == Minimize::minimize || (plan.minimize == Minimize::keep && minimized);

  if (!was_visible) {
    send(hWnd, WM_SHOWWINDOW, TRUE, 0);
    if (!peek_window(hWnd)) return FALSE;
  }
  // The windows it owns go before the owner is minimised, so that none of them takes the
  // activation it gives up, and come back after it is restored.
  bool minimizing = state_change && plan.minimize == Minimize::minimize;
  bool restoring = state_change && plan.minimize == Minimize::restore;
  if (minimizing) {
    show_owned_windows(hWnd, false);
    if (!peek_window(hWnd)) return was_visible;
  }
  if (!was_visible || state_change) {
    UINT flags = keep_place | (was_visible ? 0 : SWP_SHOWWINDOW);
    // A window shown minimised is activated after the change, with its minimised flag.
    if (!plan.activate || will_be_minimized) flags |= SWP_NOACTIVATE;
    change_window_pos(hWnd, 0, 0, 0, 0, flags, plan.minimize);
  }
  if (!peek_window(hWnd)) return was_visible;
  if (restoring) {
    show_owned_windows(hWnd, true);
    if (!peek_window(hWnd)) return was_visible;
  }
  if (plan.activate && will_be_minimized) {
    // Minimised and active: the window holds the activation but not the focus.
    set_active_window(hWnd);
  } else if (plan.activate && user_state().active != hWnd) {
    set_active_window(hWnd);
  }
  return was_visible ? TRUE : FALSE;
}
