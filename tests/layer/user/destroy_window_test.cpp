// DestroyWindow: owned windows and children go first, WM_DESTROY runs top-down while the
// whole tree exists and WM_NCDESTROY bottom-up; the handles are dead afterwards.
#include <gtest/gtest.h>

#include "support/user_fixture.h"

namespace {

using namespace win32::testing;
using user_test::sequence;
using user_test::set_handler;
using user_test::UserLayerTest;

// Builds small window trees, destroys them and checks the recorded messages along with the state
// left behind. The windows are created before the log is opened, so the sequences hold destruction
// messages alone. Several tests also act from within WM_DESTROY through set_handler(), since that
// is where a half-destroyed tree could be seen. Handles are kept after the call so that IsWindow()
// can confirm they are dead.
class DestroyWindowTest : public UserLayerTest {};

TEST_F(DestroyWindowTest, OwnedWindowsFirstThenDestroyTopDownAndNcDestroyBottomUp) {
  HWND main = create_top();
  HWND owned = create_top(WS_CAPTION | WS_SYSMENU, 0, 0, 200, 100, main);
  HWND child = create_child(main, 1, WS_CHILD);
  HWND grandchild = create_child(child, 2, WS_CHILD);
  HWND owned_child = create_child(owned, 3, WS_CHILD);
  // Every window still exists while WM_DESTROY runs.
  bool tree_alive_on_destroy = true;
  // The check runs when main hears WM_DESTROY, which comes before any message to its children, so
  // both must still be alive. The owned window is left out because it has already gone by then.
  set_handler([&](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    if (message == WM_DESTROY && hwnd == main)
      tree_alive_on_destroy = IsWindow(child) && IsWindow(grandchild);
    return DefWindowProcW(hwnd, message, wparam, lparam);
  });
  auto log = record_messages();
  // The owned window and its child are finished completely, WM_NCDESTROY included, before main
  // gets its WM_DESTROY. In main's own tree WM_DESTROY goes main, child, grandchild, and
  // WM_NCDESTROY comes back in the opposite order.
  EXPECT_TRUE(DestroyWindow(main));
  EXPECT_EQ(sequence(log,
                     {{main, "main"},
                      {owned, "owned"},
                      {child, "child"},
                      {grandchild, "grandchild"},
                      {owned_child, "owned_child"}}),
            (std::vector<std::string>{"owned WM_DESTROY", "owned_child WM_DESTROY", "owned_child WM_NCDESTROY",
                                      "owned WM_NCDESTROY", "main WM_DESTROY", "child WM_DESTROY",
                                      "grandchild WM_DESTROY", "grandchild WM_NCDESTROY", "child WM_NCDESTROY",
                                      "main WM_NCDESTROY"}));
  EXPECT_TRUE(tree_alive_on_destroy);
  for (HWND h : {main, owned, child, grandchild, owned_child}) EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(live_windows(), 0u);
  EXPECT_TRUE(top_level_surfaces().empty());
}

TEST_F(DestroyWindowTest, AVisibleActiveWindowIsHiddenAndDeactivatedBeforeItsDestroy) {
  HWND hwnd = create_top();
  // Showing the window makes it active and gives it the focus. That is why hiding it brings
  // WM_ACTIVATE and WM_KILLFOCUS between the two position messages.
  ShowWindow(hwnd, SW_SHOW);
  auto log = record_messages();
  DestroyWindow(hwnd);
  EXPECT_EQ(sequence(log, {{hwnd, "w"}}),
            (std::vector<std::string>{"w WM_WINDOWPOSCHANGING", "w WM_ACTIVATE", "w WM_KILLFOCUS",
                                      "w WM_WINDOWPOSCHANGED", "w WM_DESTROY", "w WM_NCDESTROY"}));
  EXPECT_EQ(log.of(WM_ACTIVATE).at(0).wParam, WPARAM(WA_INACTIVE));
  // No other window exists to take over, so both the foreground and the focus end up null.
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(DestroyWindowTest, DestroyingAChildTellsTheParent) {
  HWND parent = create_top();
  HWND child = create_child(parent, 9, WS_CHILD);
  auto log = record_messages(parent);
  DestroyWindow(child);
  ASSERT_EQ(log.of(WM_PARENTNOTIFY).size(), 1u);
  // The low word is the event and the high word the id of the child that is going away.
  EXPECT_EQ(log.of(WM_PARENTNOTIFY)[0].wParam, MAKEWPARAM(WM_DESTROY, 9));
  EXPECT_EQ(GetDlgItem(parent, 9), nullptr);
  DestroyWindow(parent);
}

TEST_F(DestroyWindowTest, ADestroyedHandleIsRefusedAndNeverNamesANewWindow) {
  HWND old = create_top();
  ASSERT_TRUE(DestroyWindow(old));
  SetLastError(0);
  EXPECT_FALSE(DestroyWindow(old));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
  // Creating a window right after the old one was freed is the moment when a reused handle would
  // show up.
  HWND fresh = create_top();
  EXPECT_NE(fresh, old);
  EXPECT_FALSE(IsWindow(old));
  EXPECT_TRUE(IsWindow(fresh));
  DestroyWindow(fresh);
}

TEST_F(DestroyWindowTest, DestroyingInsideWmDestroyOfAnotherWindowIsSafe) {
  HWND main = create_top();
  HWND other = create_top();
  set_handler([&](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    if (message == WM_DESTROY && hwnd == main) {
      EXPECT_TRUE(DestroyWindow(other));
      // Asking again for the window being destroyed changes nothing.
      DestroyWindow(main);
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  });
  EXPECT_TRUE(DestroyWindow(main));
  EXPECT_FALSE(IsWindow(other));
  EXPECT_EQ(live_windows(), 0u);
}

TEST_F(DestroyWindowTest, MessagesPostedToADestroyedWindowAreDropped) {
  HWND hwnd = create_top();
  // The message is still queued when the window dies, as nothing has pumped in between.
  PostMessageW(hwnd, WM_USER, 1, 2);
  DestroyWindow(hwnd);
  MSG msg;
  // A null window filter matches any message of the thread, so the queue must be empty of
  // everything and not just of this one.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
