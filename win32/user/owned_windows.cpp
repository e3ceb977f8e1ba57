// Owned windows follow their owner's minimising: hidden with it, shown again when it is
// restored. Only what the owner's minimising hid comes back; a window the program hid
// itself stays hidden.
#include <windows.h>

#include <vector>

#include "user/window_proc_call.h"
#include "user/window_tree.h"

namespace win32 {

void show_owned_windows(HWND owner, bool show) {
  std::vector<HWND> owned;
  for (HWND top : user_state().top_levels)
    if (Window* w = peek_window(top); w && w->owner == owner && !w->destroying) owned.push_back(top);
  for (HWND hwnd : owned) {
    Window* w = peek_window(hwnd);
    if (!w) continue;
    bool visible = (w->style & WS_VISIBLE) != 0;
    if (!show && visible) send(hwnd, WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING);
    if (show && !visible && w->hidden_by_owner) send(hwnd, WM_SHOWWINDOW, TRUE, SW_PARENTOPENING);
  }
}

void follow_owner(HWND hwnd, bool show) {
  Window* w = peek_window(hwnd);
  if (!w || is_child(*w)) return;
  bool visible = (w->style & WS_VISIBLE) != 0;
  constexpr UINT keep_place = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  if (!show && visible) {
    w->hidden_by_owner = true;
    change_window_pos(hwnd, 0, 0, 0, 0, keep_place | SWP_HIDEWINDOW);
  } else if (show && !visible && w->hidden_by_owner) {
    w->hidden_by_owner = false;
    change_window_pos(hwnd, 0, 0, 0, 0, keep_place | SWP_SHOWWINDOW);
  }
}

}  // namespace win32
