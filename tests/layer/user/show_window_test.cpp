// ShowWindow with each command from each state: its answer (was the window visible), the
// messages in order, and the state it leaves behind at the layer and at the driver. Also
// the window manager's own minimise, restore and close.
#include <gtest/gtest.h>

#include "support/user_fixture.h"

namespace {

using namespace win32::testing;
using user_test::sequence;
using user_test::UserLayerTest;

// Brings top-level windows into a chosen state, acts on them through ShowWindow or through the
// window manager's close, minimise and restore, and compares three views of the result: the
// recorded messages, the layer's own answers, and the driver's surface. The table-driven test
// starts recording only once the start state is reached, so it sees the one command under test.
// The single tests cover a nested hide, activation passing between two windows, and requests that
// arrive through the queue and therefore need pump() before their effects can be checked.
enum class Start { hidden, shown, minimized, minimized_hidden };

// One row of the table. Visible and iconic are separate facts: a minimised window still counts as
// visible, so hidden_minimize expects both to be true.
struct ShowCase {
  const char* name;
  Start start;
  int command;
  BOOL answer;
  std::vector<std::string> expected;
  bool visible;
  bool iconic;
  // Can be true together with iconic: SW_SHOWMINIMIZED from hidden and SW_SHOW on a minimised
  // window both leave a minimised window in the foreground.
  bool foreground;
};

class ShowWindowCase : public UserLayerTest, public ::testing::WithParamInterface<ShowCase> {};

// Activation and focus fall between the two position messages; size and move come last.
const std::vector<std::string> show_and_activate = {"w WM_SHOWWINDOW", "w WM_WINDOWPOSCHANGING", "w WM_ACTIVATE",
                                                    "w WM_SETFOCUS", "w WM_WINDOWPOSCHANGED", "w WM_SIZE",
                                                    "w WM_MOVE"};
// The same sequence without WM_ACTIVATE and WM_SETFOCUS. It also serves the commands that go from
// hidden to minimised without activating.
const std::vector<std::string> show_quietly = {"w WM_SHOWWINDOW", "w WM_WINDOWPOSCHANGING", "w WM_WINDOWPOSCHANGED",
                                               "w WM_SIZE", "w WM_MOVE"};

TEST_P(ShowWindowCase, AnswersSendsAndLeavesTheState) {
  const ShowCase& c = GetParam();
  HWND hwnd = create_top();
  // The start states build on each other: minimized_hidden takes SW_SHOW, SW_MINIMIZE, then
  // SW_HIDE. The hide has to come last, because SW_MINIMIZE makes a hidden window visible again.
  if (c.start != Start::hidden) ShowWindow(hwnd, SW_SHOW);
  if (c.start == Start::minimized || c.start == Start::minimized_hidden) ShowWindow(hwnd, SW_MINIMIZE);
  if (c.start == Start::minimized_hidden) ShowWindow(hwnd, SW_HIDE);

  auto log = record_messages();
  // The answer tells the earlier visibility, not success: restoring a minimised window gives TRUE,
  // restoring a minimised and hidden one gives FALSE.
  EXPECT_EQ(ShowWindow(hwnd, c.command), c.answer);
  EXPECT_EQ(sequence(log, {{hwnd, "w"}}), c.expected);
  EXPECT_EQ(IsWindowVisible(hwnd) != FALSE, c.visible);
  EXPECT_EQ(IsIconic(hwnd) != FALSE, c.iconic);
  EXPECT_EQ(GetForegroundWindow() == hwnd, c.foreground);

  std::optional<SurfaceInfo> surface = surface_of(hwnd);
  // Even a hidden window must have a surface. The assertion ends the test here if there is none,
  // since the lines below dereference it.
  ASSERT_TRUE(surface.has_value());
  EXPECT_EQ(surface->shown, c.visible);
  EXPECT_EQ(surface->minimized, c.visible && c.iconic);
  // The driver counts a minimised window as inactive even when the layer has it in the foreground:
  // hidden_showminimized has foreground true and iconic true, so active must be false.
  EXPECT_EQ(surface->active, c.visible && !c.iconic && c.foreground);

  // WM_SIZE tells the client size and whether the window is now minimised.
  for (const LoggedMessage& m : log.of(WM_SIZE)) {
    EXPECT_EQ(m.wParam, WPARAM(c.iconic ? SIZE_MINIMIZED : SIZE_RESTORED));
    RECT client;
    GetClientRect(hwnd, &client);
    // The client rectangle starts at 0,0, so right and bottom are the width and height that
    // WM_SIZE packs into its low and high words.
    EXPECT_EQ(m.lParam, MAKELPARAM(client.right, client.bottom));
  }
  DestroyWindow(hwnd);
}

// WM_SHOWWINDOW is expected only where visibility changes, so shown_minimize and minimized_restore
// lack it. Commands that change nothing, such as shown_show, expect an empty list. SW_SHOW on a
// minimised window activates it without restoring it. The lambda at the end turns each row's name
// into the test's suffix, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Commands, ShowWindowCase,
    ::testing::Values(
        ShowCase{"hidden_show", Start::hidden, SW_SHOW, FALSE, show_and_activate, true, false, true},
        ShowCase{"hidden_shownormal", Start::hidden, SW_SHOWNORMAL, FALSE, show_and_activate, true, false, true},
        ShowCase{"hidden_showdefault", Start::hidden, SW_SHOWDEFAULT, FALSE, show_and_activate, true, false, true},
        ShowCase{"hidden_restore", Start::hidden, SW_RESTORE, FALSE, show_and_activate, true, false, true},
        ShowCase{"hidden_shownoactivate", Start::hidden, SW_SHOWNOACTIVATE, FALSE, show_quietly, true, false, false},
        ShowCase{"hidden_showna", Start::hidden, SW_SHOWNA, FALSE, show_quietly, true, false, false},
        ShowCase{"hidden_hide", Start::hidden, SW_HIDE, FALSE, {}, false, false, false},
        ShowCase{"hidden_showminimized", Start::hidden, SW_SHOWMINIMIZED, FALSE,
                 {"w WM_SHOWWINDOW", "w WM_WINDOWPOSCHANGING", "w WM_WINDOWPOSCHANGED", "w WM_SIZE", "w WM_MOVE",
                  "w WM_ACTIVATE"},
                 true, true, true},
        ShowCase{"hidden_minimize", Start::hidden, SW_MINIMIZE, FALSE, show_quietly, true, true, false},
        ShowCase{"hidden_showminnoactive", Start::hidden, SW_SHOWMINNOACTIVE, FALSE, show_quietly, true, true, false},
        ShowCase{"hidden_forceminimize", Start::hidden, SW_FORCEMINIMIZE, FALSE, show_quietly, true, true, false},
        ShowCase{"shown_hide", Start::shown, SW_HIDE, TRUE,
                 {"w WM_SHOWWINDOW", "w WM_WINDOWPOSCHANGING", "w WM_ACTIVATE", "w WM_KILLFOCUS",
                  "w WM_WINDOWPOSCHANGED"},
                 false, false, false},
        ShowCase{"shown_show", Start::shown, SW_SHOW, TRUE, {}, true, false, true},
        ShowCase{"shown_minimize", Start::shown, SW_MINIMIZE, TRUE,
                 {"w WM_WINDOWPOSCHANGING", "w WM_ACTIVATE", "w WM_KILLFOCUS", "w WM_WINDOWPOSCHANGED", "w WM_SIZE"},
                 true, true, false},
        ShowCase{"minimized_restore", Start::minimized, SW_RESTORE, TRUE,
                 {"w WM_WINDOWPOSCHANGING", "w WM_ACTIVATE", "w WM_SETFOCUS", "w WM_WINDOWPOSCHANGED", "w WM_SIZE"},
                 true, false, true},
        ShowCase{"minimized_show_stays_minimized", Start::minimized, SW_SHOW, TRUE, {"w WM_ACTIVATE"}, true, true,
                 true},
        ShowCase{"minimized_hidden_restore", Start::minimized_hidden, SW_RESTORE, FALSE,
                 {"w WM_SHOWWINDOW", "w WM_WINDOWPOSCHANGING", "w WM_ACTIVATE", "w WM_SETFOCUS",
                  "w WM_WINDOWPOSCHANGED", "w WM_SIZE"},
                 true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

class ShowWindowTest : public UserLayerTest {};

TEST_F(ShowWindowTest, AnUnknownCommandFails) {
  HWND hwnd = create_top();
  // Cleared first so that an error left by an earlier call cannot satisfy the check below.
  SetLastError(0);
  // 12 is one past SW_FORCEMINIMIZE, the highest command. FALSE alone would prove little, as a
  // hidden window gives it for valid commands too; the last error tells them apart.
  EXPECT_FALSE(ShowWindow(hwnd, 12));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  DestroyWindow(hwnd);
}

TEST_F(ShowWindowTest, ShowMinimizedActivatesWithTheMinimisedFlagAndNoFocus) {
  HWND hwnd = create_top();
  auto log = record_messages();
  ShowWindow(hwnd, SW_SHOWMINIMIZED);
  ASSERT_EQ(log.of(WM_ACTIVATE).size(), 1u);
  // The low word is the kind of activation and the high word is nonzero for a minimised window, so
  // the value is 0x10001.
  EXPECT_EQ(log.of(WM_ACTIVATE)[0].wParam, MAKEWPARAM(WA_ACTIVE, 1));
  EXPECT_EQ(GetFocus(), nullptr);
  DestroyWindow(hwnd);
}

TEST_F(ShowWindowTest, AProcedureThatHidesOnMinimiseEndsHidden) {
  // The way a tray program answers its own minimising.
  HWND hwnd = create_top();
  user_test::set_handler([](HWND h, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    // This runs inside the outer ShowWindow, while it is still sending its messages. The nested
    // hide must win over whatever the outer call does afterwards.
    if (message == WM_SIZE && wparam == SIZE_MINIMIZED) ShowWindow(h, SW_HIDE);
    return DefWindowProcW(h, message, wparam, lparam);
  });
  ShowWindow(hwnd, SW_SHOWMINIMIZED);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_FALSE(surface_of(hwnd)->shown);
  // The handler is still installed, but this WM_SIZE carries SIZE_RESTORED, so it does not hide
  // the window again.
  ShowWindow(hwnd, SW_RESTORE);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_FALSE(IsIconic(hwnd));
  EXPECT_TRUE(surface_of(hwnd)->active);
  DestroyWindow(hwnd);
}

TEST_F(ShowWindowTest, ShowingAnotherWindowMovesTheActivation) {
  HWND first = create_top();
  HWND second = create_top();
  ShowWindow(first, SW_SHOW);
  // Recorded without naming a window, because the messages of both are needed.
  auto log = record_messages();
  ShowWindow(second, SW_SHOW);
  std::vector<LoggedMessage> activations = log.of(WM_ACTIVATE);
  // The old window is told first, then the new one, and each lParam names the other window.
  ASSERT_EQ(activations.size(), 2u);
  EXPECT_EQ(activations[0].hwnd, first);
  EXPECT_EQ(activations[0].wParam, WPARAM(WA_INACTIVE));
  EXPECT_EQ(activations[0].lParam, reinterpret_cast<LPARAM>(second));
  EXPECT_EQ(activations[1].hwnd, second);
  EXPECT_EQ(activations[1].wParam, WPARAM(WA_ACTIVE));
  EXPECT_EQ(activations[1].lParam, reinterpret_cast<LPARAM>(first));
  EXPECT_EQ(GetFocus(), second);
  EXPECT_FALSE(surface_of(first)->active);
  EXPECT_TRUE(surface_of(second)->active);
  // Hiding the active window hands the activation back.
  ShowWindow(second, SW_HIDE);
  EXPECT_EQ(GetForegroundWindow(), first);
  DestroyWindow(first);
  DestroyWindow(second);
}

TEST_F(ShowWindowTest, CloseBoxSendsSysCommandThenCloseWhichDestroys) {
  HWND hwnd = create_top();
  ShowWindow(hwnd, SW_SHOW);
  // Drains what showing the window left in the queue, so the log holds only the closing.
  pump();
  auto log = record_messages();
  close_box(hwnd);
  pump();
  // The last argument lists messages left out of the comparison, here the position and activation
  // traffic of the window going away.
  EXPECT_EQ(sequence(log, {{hwnd, "w"}}, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_ACTIVATE, WM_KILLFOCUS}),
            (std::vector<std::string>{"w WM_SYSCOMMAND", "w WM_CLOSE", "w WM_DESTROY", "w WM_NCDESTROY"}));
  EXPECT_EQ(log.of(WM_SYSCOMMAND).at(0).wParam, WPARAM(SC_CLOSE));
  EXPECT_EQ(log.of(WM_SYSCOMMAND).at(0).delivery, Delivery::posted);
  // The close has already destroyed the window, so the test makes no DestroyWindow call of its
  // own.
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(ShowWindowTest, AltF4IsASystemKeyThatClosesThroughTheSysCommand) {
  HWND hwnd = create_top();
  ShowWindow(hwnd, SW_SHOW);
  pump();
  auto log = record_messages(hwnd);
  alt_f4();
  pump();
  // Two key messages are expected because Alt arrives as a system key itself, before F4.
  EXPECT_EQ(sequence(log, {{hwnd, "w"}}, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_ACTIVATE, WM_KILLFOCUS}),
            (std::vector<std::string>{"w WM_SYSKEYDOWN", "w WM_SYSKEYDOWN", "w WM_SYSCOMMAND", "w WM_CLOSE",
                                      "w WM_DESTROY", "w WM_NCDESTROY"}));
  EXPECT_EQ(log.of(WM_SYSKEYDOWN).at(0).wParam, WPARAM(VK_MENU));
  EXPECT_EQ(log.of(WM_SYSKEYDOWN).at(1).wParam, WPARAM(VK_F4));
  // Bit 29 of lParam is the context code, set while Alt is held down.
  EXPECT_EQ(log.of(WM_SYSKEYDOWN).at(1).lParam & 0x20000000, LPARAM(0x20000000));
  EXPECT_EQ(log.of(WM_SYSCOMMAND).at(0).wParam, WPARAM(SC_CLOSE));
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(ShowWindowTest, TheWindowManagersMinimiseAndRestoreBecomeSysCommands) {
  HWND hwnd = create_top();
  ShowWindow(hwnd, SW_SHOW);
  pump();
  auto log = record_messages();
  minimize_by_wm(hwnd);
  pump();
  // The shown_minimize sequence of the table with WM_SYSCOMMAND in front: the request takes the
  // same path as SW_MINIMIZE.
  EXPECT_EQ(sequence(log, {{hwnd, "w"}}),
            (std::vector<std::string>{"w WM_SYSCOMMAND", "w WM_WINDOWPOSCHANGING", "w WM_ACTIVATE",
                                      "w WM_KILLFOCUS", "w WM_WINDOWPOSCHANGED", "w WM_SIZE"}));
  EXPECT_EQ(log.of(WM_SYSCOMMAND).at(0).wParam, WPARAM(SC_MINIMIZE));
  EXPECT_EQ(log.of(WM_SIZE).at(0).wParam, WPARAM(SIZE_MINIMIZED));
  EXPECT_TRUE(IsIconic(hwnd));
  EXPECT_TRUE(surface_of(hwnd)->minimized);

  // Without this, at(0) below would read the messages of the minimise instead of the restore.
  log.clear();
  restore_by_wm(hwnd);
  pump();
  // Painting is left out of the comparison, since pump() may also deliver repaints of the restored
  // window.
  EXPECT_EQ(sequence(log, {{hwnd, "w"}}, {WM_PAINT, WM_ERASEBKGND}),
            (std::vector<std::string>{"w WM_SYSCOMMAND", "w WM_WINDOWPOSCHANGING", "w WM_ACTIVATE",
                                      "w WM_SETFOCUS", "w WM_WINDOWPOSCHANGED", "w WM_SIZE"}));
  EXPECT_EQ(log.of(WM_SYSCOMMAND).at(0).wParam, WPARAM(SC_RESTORE));
  EXPECT_EQ(log.of(WM_SIZE).at(0).wParam, WPARAM(SIZE_RESTORED));
  EXPECT_FALSE(IsIconic(hwnd));
  EXPECT_TRUE(surface_of(hwnd)->active);
  DestroyWindow(hwnd);
}

}  // namespace
