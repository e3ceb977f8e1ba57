// Owned windows follow their owner's minimising: hidden with WM_SHOWWINDOW(FALSE,
// SW_PARENTCLOSING) before the owner is minimised, shown with WM_SHOWWINDOW(TRUE,
// SW_PARENTOPENING) after it is restored, whichever way the minimising came (the program,
// the window manager iconifying the owner, or the window manager iconifying the owned
// window together with it). Only what the minimising hid comes back.
#include <gtest/gtest.h>

#include "support/user_fixture.h"

namespace {

using namespace win32::testing;
using user_test::sequence;
using user_test::UserLayerTest;

// Sets up one owner and one owned window, both visible, and checks the owned one while the owner
// is minimised and after it is restored. The plain tests compare the exact message order of the
// two windows, while the parameterised suite varies who minimises and what the program does
// meanwhile. expect_owned compares the program's view with the display's surface, so the two can't
// drift apart unnoticed. Actions of the window manager need a pump before their result is checked.
class OwnedWindowsTest : public UserLayerTest {
 protected:
  // The base class goes first, since windows can't be made before it has set up the layer. The
  // owned window is shown last and so starts in front.
  void SetUp() override {
    UserLayerTest::SetUp();
    owner = create_top();
    owned = create_top(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 150, 150, 200, 100, owner);
    ShowWindow(owner, SW_SHOW);
    ShowWindow(owned, SW_SHOW);
    pump();
  }
  // Destroying the owner destroys the windows it owns, so owned needs no call of its own. It
  // happens before the base class takes the layer down.
  void TearDown() override {
    DestroyWindow(owner);
    UserLayerTest::TearDown();
  }
  // Leaves out painting, activation, focus and move messages, so the lists compared hold the show,
  // position and size messages that these tests are about.
  std::vector<std::string> seq(const MessageRecorder& log) {
    return sequence(log, {{owner, "o"}, {owned, "p"}},
                    {WM_PAINT, WM_ERASEBKGND, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_MOVE});
  }
  // The owned window as the program and the display see it.
  void expect_owned(bool visible) {
    // BOOL is an int, so it is reduced to a bool before the comparison.
    EXPECT_EQ(IsWindowVisible(owned) != FALSE, visible);
    EXPECT_FALSE(IsIconic(owned));
    // Guards the uses of the optional below. An ASSERT in a helper leaves the helper, not the test
    // that called it.
    ASSERT_TRUE(surface_of(owned).has_value());
    EXPECT_EQ(surface_of(owned)->shown, visible);
    EXPECT_FALSE(surface_of(owned)->minimized);
  }

  HWND owner = nullptr;
  HWND owned = nullptr;
};

// The notice comes first, and the position change that really hides the window follows from it.
const std::vector<std::string> owned_hides = {"p WM_SHOWWINDOW", "p WM_WINDOWPOSCHANGING", "p WM_WINDOWPOSCHANGED"};
// There is no WM_SHOWWINDOW here: a minimised owner still counts as visible, and it learns of the
// change through WM_SIZE.
const std::vector<std::string> owner_minimises = {"o WM_WINDOWPOSCHANGING", "o WM_WINDOWPOSCHANGED", "o WM_SIZE"};
const std::vector<std::string> owner_restores = {"o WM_WINDOWPOSCHANGING", "o WM_WINDOWPOSCHANGED", "o WM_SIZE"};
const std::vector<std::string> owned_shows = {"p WM_SHOWWINDOW", "p WM_WINDOWPOSCHANGING", "p WM_WINDOWPOSCHANGED"};

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(OwnedWindowsTest, MinimisingTheOwnerHidesTheOwnedWindowFirstAndRestoringShowsItAfter) {
  auto log = record_messages();
  ShowWindow(owner, SW_MINIMIZE);
  // The two groups don't interleave: the owned window is completely hidden before the owner starts
  // to change, and the restore below runs the other way round.
  EXPECT_EQ(seq(log), joined({owned_hides, owner_minimises}));
  ASSERT_FALSE(log.of(WM_SHOWWINDOW).empty());
  EXPECT_EQ(log.of(WM_SHOWWINDOW).at(0).wParam, WPARAM(FALSE));
  EXPECT_EQ(log.of(WM_SHOWWINDOW).at(0).lParam, LPARAM(SW_PARENTCLOSING));
  expect_owned(false);
  // A hidden window must not stay in the foreground, although this one was in front when the
  // minimising began.
  EXPECT_NE(GetForegroundWindow(), owned);

  log.clear();
  ShowWindow(owner, SW_RESTORE);
  EXPECT_EQ(seq(log), joined({owner_restores, owned_shows}));
  ASSERT_FALSE(log.of(WM_SHOWWINDOW).empty());
  EXPECT_EQ(log.of(WM_SHOWWINDOW).at(0).wParam, WPARAM(TRUE));
  EXPECT_EQ(log.of(WM_SHOWWINDOW).at(0).lParam, LPARAM(SW_PARENTOPENING));
  expect_owned(true);
  EXPECT_EQ(GetForegroundWindow(), owner);
}

// How the minimising comes and what happens to the owned window meanwhile.
enum class Minimiser { program, wm_owner_only, wm_owned_then_owner, wm_owner_then_owned };
enum class Meanwhile { nothing, program_hides_owned, program_shows_owned };

struct FollowCase {
  const char* name;
  Minimiser minimiser;
  bool owner_hides_on_minimise;  // the tray program's answer to its own WM_SIZE
  Meanwhile meanwhile;
  bool owned_visible_while_minimised;
  bool owned_visible_after_restore;
};

class OwnedWindowsFollow : public OwnedWindowsTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(OwnedWindowsFollow, TheOwnedWindowEndsAsTheOwnersMinimisingLeftIt) {
  const FollowCase& c = GetParam();
  // The handler gets its own copy of the handle and compares against it, because the owned
  // window's messages reach the same handler.
  HWND owner_window = owner;
  if (c.owner_hides_on_minimise)
    user_test::set_handler([owner_window](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
      // Hiding from inside WM_SIZE leaves the owner both iconic and invisible, which the two
      // checks after the pump confirm.
      if (hwnd == owner_window && message == WM_SIZE && wparam == SIZE_MINIMIZED) {
        ShowWindow(hwnd, SW_HIDE);
        return 0;
      }
      return DefWindowProcW(hwnd, message, wparam, lparam);
    });
  switch (c.minimiser) {
    case Minimiser::program: ShowWindow(owner, SW_MINIMIZE); break;
    case Minimiser::wm_owner_only: minimize_by_wm(owner); break;
    case Minimiser::wm_owned_then_owner:
      // Here the window manager iconifies the owned window itself, before or after the owner.
      // Either way it must end up hidden and not iconic, or it would come back as a separate
      // minimised window.
      minimize_by_wm(owned);
      minimize_by_wm(owner);
      break;
    case Minimiser::wm_owner_then_owned:
      minimize_by_wm(owner);
      minimize_by_wm(owned);
      break;
  }
  pump();
  EXPECT_TRUE(IsIconic(owner));
  EXPECT_EQ(IsWindowVisible(owner) != FALSE, !c.owner_hides_on_minimise);
  // The window is already hidden at this point, but the explicit call makes the hiding the
  // program's own, so the restore must leave it alone.
  if (c.meanwhile == Meanwhile::program_hides_owned) ShowWindow(owned, SW_HIDE);
  if (c.meanwhile == Meanwhile::program_shows_owned) ShowWindow(owned, SW_SHOW);
  pump();
  expect_owned(c.owned_visible_while_minimised);

  ShowWindow(owner, SW_RESTORE);
  SetForegroundWindow(owner);
  pump();
  EXPECT_FALSE(IsIconic(owner));
  EXPECT_TRUE(IsWindowVisible(owner));
  expect_owned(c.owned_visible_after_restore);
  EXPECT_EQ(GetForegroundWindow(), owner);

  // However it ended, the program's ShowWindow and SetForegroundWindow bring it back.
  ShowWindow(owned, SW_SHOW);
  SetForegroundWindow(owned);
  pump();
  expect_owned(true);
  EXPECT_EQ(GetForegroundWindow(), owned);
  EXPECT_TRUE(surface_of(owned)->active);
}

// The first six cases differ in who minimises and whether the owner hides itself, and all expect
// hidden, then visible. In the last two the program's own call in between decides: hidden stays
// hidden after the restore, and shown is visible even while the owner is still minimised.
INSTANTIATE_TEST_SUITE_P(
    Cases, OwnedWindowsFollow,
    ::testing::Values(
        FollowCase{"program", Minimiser::program, false, Meanwhile::nothing, false, true},
        FollowCase{"wm_owner", Minimiser::wm_owner_only, false, Meanwhile::nothing, false, true},
        FollowCase{"wm_owned_then_owner", Minimiser::wm_owned_then_owner, false, Meanwhile::nothing, false, true},
        FollowCase{"wm_owner_then_owned", Minimiser::wm_owner_then_owned, false, Meanwhile::nothing, false, true},
        FollowCase{"tray_program_wm_owned_then_owner", Minimiser::wm_owned_then_owner, true, Meanwhile::nothing,
                   false, true},
        FollowCase{"tray_program_wm_owner_then_owned", Minimiser::wm_owner_then_owned, true, Meanwhile::nothing,
                   false, true},
        FollowCase{"hidden_by_the_program_meanwhile_stays_hidden", Minimiser::wm_owned_then_owner, true,
                   Meanwhile::program_hides_owned, false, false},
        FollowCase{"shown_by_the_program_meanwhile_stays_shown", Minimiser::program, false,
                   Meanwhile::program_shows_owned, true, true}),
    [](const ::testing::TestParamInfo<FollowCase>& info) { return std::string(info.param.name); });

TEST_F(OwnedWindowsTest, AWindowTheProgramHidItselfStaysHiddenWhenTheOwnerIsRestored) {
  ShowWindow(owned, SW_HIDE);
  ShowWindow(owner, SW_MINIMIZE);
  // Recording starts after the minimising, so the empty log says that the restore sent this window
  // nothing at all, not even a notice.
  auto log = record_messages(owned);
  ShowWindow(owner, SW_RESTORE);
  EXPECT_TRUE(log.messages().empty());
  expect_owned(false);
}

TEST_F(OwnedWindowsTest, AProcedureThatAnswersTheNoticeItselfKeepsItsWindowShown) {
  HWND owned_window = owned;
  user_test::set_handler([owned_window](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    // DefWindowProcW does the hiding in answer to the notice, so a procedure that returns without
    // calling it keeps its window on the screen.
    if (hwnd == owned_window && message == WM_SHOWWINDOW) return 0;
    return DefWindowProcW(hwnd, message, wparam, lparam);
  });
  ShowWindow(owner, SW_MINIMIZE);
  expect_owned(true);
}

TEST_F(OwnedWindowsTest, AWindowOwnedByTheHiddenWindowIsNotHidden) {
  // Only the minimised window's own windows are hidden; what they own keeps its state.
  HWND grandchild = create_top(WS_OVERLAPPED | WS_CAPTION, 200, 200, 100, 80, owned);
  // SW_SHOWNA shows the window without activating it.
  ShowWindow(grandchild, SW_SHOWNA);
  ShowWindow(owner, SW_MINIMIZE);
  expect_owned(false);
  EXPECT_TRUE(IsWindowVisible(grandchild));
}

}  // namespace
