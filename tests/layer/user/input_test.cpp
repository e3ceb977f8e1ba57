// Pointer and keyboard input from the driver: which window gets it, with which
// coordinates and key state, double clicks, capture while a button is held, and focus.
#include <gtest/gtest.h>

#include "support/user_fixture.h"

namespace {

using namespace win32::testing;
using user_test::sequence;
using user_test::set_handler;
using user_test::UserLayerTest;

// Plays the user at the screen: fixture helpers inject pointer and key events, pump retrieves and
// dispatches them, and a recorder logs what reaches the window procedures. Most tests show a
// window, pump away its start-up messages, begin recording, inject, pump again and compare.
// Recording before the first pump would mix the start-up messages into the log. Two parameterised
// suites reuse the same fixture for plain clicks and for presses exactly on window edges.
class InputTest : public UserLayerTest {
 protected:
  // Registers the class with the given style and shows a 400 by 300 window at (100, 100). Its
  // client area begins at (107, 130), after a border of 7 and a top of 30, and the screen
  // coordinates expected below rest on that. The pump leaves the queue empty for the caller.
  HWND shown(UINT class_style = 0) {
    register_test_class(class_style);
    HWND hwnd = create_top(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 100, 100, 400, 300);
    ShowWindow(hwnd, SW_SHOW);
    pump();
    return hwnd;
  }
  // The client mouse messages for moving and for the left and right buttons have consecutive
  // numbers, so one range test picks them out and leaves focus, activation and paint messages
  // behind.
  std::vector<UINT> mouse_only(const MessageRecorder& log) {
    std::vector<UINT> out;
    for (UINT m : log.ids())
      if (m >= WM_MOUSEMOVE && m <= WM_RBUTTONDBLCLK) out.push_back(m);
    return out;
  }
};

struct ClickCase {
  const char* name;
  Button button;
  std::vector<UINT> messages;
  // Must be as long as messages, since both are read with the same index. It holds the state after
  // the event, so a release carries no bit for its own button.
  std::vector<WPARAM> key_state;  // of each message
};

// InputTest is already a gtest Test, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second Test base.
class ClickCaseTest : public InputTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickCaseTest, ArrivesAsButtonMessagesWithClientCoordinatesAndKeyState) {
  HWND hwnd = shown();
  auto log = record_messages(hwnd);
  // One click gives three messages, because the pointer is first moved to the point.
  click_client(hwnd, {30, 40}, GetParam().button);
  pump();
  std::vector<LoggedMessage> got;
  for (const LoggedMessage& m : log.messages())
    if (m.message >= WM_MOUSEMOVE && m.message <= WM_RBUTTONDBLCLK) got.push_back(m);
  ASSERT_EQ(got.size(), GetParam().messages.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].message, GetParam().messages[i]);
    EXPECT_EQ(got[i].wParam, GetParam().key_state[i]);
    EXPECT_EQ(got[i].lParam, MAKELPARAM(30, 40));
    // Button messages come out of the queue and are not sent straight to the procedure.
    EXPECT_EQ(got[i].delivery, Delivery::posted);
  }
  DestroyWindow(hwnd);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ClickCaseTest,
                         ::testing::Values(ClickCase{"left", Button::left,
                                                     {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP},
                                                     {0, MK_LBUTTON, 0}},
                                           ClickCase{"right", Button::right,
                                                     {WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_RBUTTONUP},
                                                     {0, MK_RBUTTON, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, APressHeldOutsideTheClientAreaKeepsGoingToTheWindowWithNegativeCoordinates) {
  HWND hwnd = shown();
  auto log = record_messages(hwnd);
  press_client(hwnd, {10, 10});
  // The button is still down here, so the window keeps hearing the pointer after it has left the
  // client area.
  move_client(hwnd, {-25, -3});
  release_client(hwnd, {-25, -3});
  pump();
  std::vector<LoggedMessage> up = log.of(WM_LBUTTONUP);
  ASSERT_EQ(up.size(), 1u);
  // GET_X_LPARAM keeps the sign of the 16-bit half; LOWORD would turn -25 into 65511.
  EXPECT_EQ(GET_X_LPARAM(up[0].lParam), -25);
  EXPECT_EQ(GET_Y_LPARAM(up[0].lParam), -3);
  EXPECT_EQ(log.of(WM_MOUSEMOVE).back().wParam, WPARAM(MK_LBUTTON));
  DestroyWindow(hwnd);
}

TEST_F(InputTest, TheFrameAroundTheClientAreaIsNotTheProgramsToHear) {
  HWND hwnd = shown();
  auto log = record_messages(hwnd);
  // The client area starts at (107, 130), so y 110 is above it and x 102 is left of it, both still
  // inside the window.
  click_at({200, 110});  // the caption
  click_at({102, 200});  // the left border
  pump();
  EXPECT_TRUE(mouse_only(log).empty());
  DestroyWindow(hwnd);
}

TEST_F(InputTest, DoubleClicksOnlyForClassesThatAskForThem) {
  for (UINT style : {UINT(0), UINT(CS_DBLCLKS)}) {
    HWND hwnd = shown(style);
    auto log = record_messages(hwnd);
    // With CS_DBLCLKS the second press arrives as WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN, not
    // in addition to it, and its release is an ordinary one.
    double_click_client(hwnd, {50, 50});
    pump();
    std::vector<UINT> expected = style ? std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                                           WM_LBUTTONDBLCLK, WM_LBUTTONUP}
                                       : std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                                           WM_LBUTTONDOWN, WM_LBUTTONUP};
    EXPECT_EQ(mouse_only(log), expected) << "class style " << style;
    // Two separate clicks are never a double click.
    log.clear();
    click_client(hwnd, {50, 50});
    click_client(hwnd, {50, 50});
    pump();
    EXPECT_TRUE(log.of(WM_LBUTTONDBLCLK).empty());
    DestroyWindow(hwnd);
    // The next pass registers the same class name with another style, so the old class has to go
    // first, and a class can't be unregistered while a window of it exists.
    UnregisterClassW(user_test::test_class, nullptr);
  }
}

TEST_F(InputTest, AClickLandsOnTheTopmostVisibleChildUnderThePoint) {
  HWND parent = shown();
  HWND first = create_child(parent, 1, WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 60});
  HWND overlapping = create_child(parent, 2, WS_CHILD | WS_VISIBLE, RECT{50, 30, 150, 90});
  HWND hidden = create_child(parent, 3, WS_CHILD, RECT{0, 0, 300, 300});
  auto log = record_messages();
  // Point (60, 40) lies in both children and reaches the first as (60 - 10, 40 - 10) = (50, 30).
  // Point (120, 80) is past the first one's right edge at 110 and reaches the second as (70, 50).
  click_client(parent, {60, 40});   // both children: the first created is on top
  click_client(parent, {120, 80});  // the second only
  click_client(parent, {200, 200}); // only the hidden child, which takes nothing
  pump();
  std::vector<std::pair<HWND, LPARAM>> downs;
  for (const LoggedMessage& m : log.of(WM_LBUTTONDOWN)) downs.push_back({m.hwnd, m.lParam});
  EXPECT_EQ(downs, (std::vector<std::pair<HWND, LPARAM>>{
                       {first, MAKELPARAM(50, 30)}, {overlapping, MAKELPARAM(70, 50)}, {parent, MAKELPARAM(200, 200)}}));
  (void)hidden;
  DestroyWindow(parent);
}

struct EdgeCase {
  const char* name;
  POINT screen;
  int window;  // 0 the back window, 1 the front one, 2 its child, -1 none
  // In the client coordinates of the expected window; not read when window is -1.
  POINT local;
};

class EdgeCaseTest : public InputTest, public ::testing::WithParamInterface<EdgeCase> {};

// A rectangle holds its left and top edges and not its right and bottom ones: a press on
// a child's right or bottom edge is its parent's, one on a window's right or bottom edge
// is for whatever is behind it.
TEST_P(EdgeCaseTest, APressOnARightOrBottomEdgeBelongsToTheNeighbour) {
  const EdgeCase& c = GetParam();
  register_test_class();
  // WS_POPUP has no caption or border, so client and window origins coincide. On the screen, back
  // spans x 100 to 500 and y 100 to 400, front 100 to 300 and 100 to 250, and the child 110 to 210
  // and 110 to 160.
  HWND back = create_top(WS_POPUP, 100, 100, 400, 300);
  HWND front = create_top(WS_POPUP, 100, 100, 200, 150);
  HWND child = create_child(front, 1, WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 60});
  // The order matters: front is shown last so that it lies above back where they overlap.
  ShowWindow(back, SW_SHOW);
  ShowWindow(front, SW_SHOW);
  pump();
  auto log = record_messages();
  press_at(c.screen);
  pump();
  std::vector<LoggedMessage> downs = log.of(WM_LBUTTONDOWN);
  const HWND windows[] = {back, front, child};
  if (c.window < 0) {
    EXPECT_TRUE(downs.empty());
  } else {
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, windows[c.window]);
    EXPECT_EQ(downs[0].lParam, MAKELPARAM(c.local.x, c.local.y));
  }
  // The press is let go before the windows are destroyed, so no button stays held past the test.
  release_at(c.screen);
  pump();
  DestroyWindow(front);
  DestroyWindow(back);
}

// The pairs sit one pixel apart: x 209 is the child's last column, local 99, while x 210 = 110 +
// 100 already belongs to front, as local 210 - 100 = 110.
INSTANTIATE_TEST_SUITE_P(
    Edges, EdgeCaseTest,
    ::testing::Values(EdgeCase{"child_top_left", {110, 110}, 2, {0, 0}},
                      EdgeCase{"child_last_pixel", {209, 159}, 2, {99, 49}},
                      EdgeCase{"child_right_edge", {210, 130}, 1, {110, 30}},
                      EdgeCase{"child_bottom_edge", {150, 160}, 1, {50, 60}},
                      EdgeCase{"front_last_pixel", {299, 249}, 1, {199, 149}},
                      EdgeCase{"front_right_edge", {300, 120}, 0, {200, 20}},
                      EdgeCase{"front_bottom_edge", {150, 250}, 0, {50, 150}},
                      EdgeCase{"back_right_edge", {500, 120}, -1, {}},
                      EdgeCase{"back_bottom_edge", {350, 400}, -1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, AClickActivatesAnInactiveWindowBeforeItsButtonMessage) {
  HWND back = shown();
  // Placed at x 700, clear of the first window's right edge at 500, so that the click below can
  // reach the window behind.
  HWND front = create_top(WS_OVERLAPPED | WS_CAPTION, 700, 100, 200, 200);
  ShowWindow(front, SW_SHOW);
  pump();
  ASSERT_EQ(GetForegroundWindow(), front);
  auto log = record_messages(back);
  click_client(back, {5, 5});
  pump();
  // The last list names messages to leave out of the comparison. What remains shows that the
  // window is active and has the focus before it handles the press.
  EXPECT_EQ(sequence(log, {{back, "back"}}, {WM_MOUSEMOVE, WM_LBUTTONUP}),
            (std::vector<std::string>{"back WM_ACTIVATE", "back WM_SETFOCUS", "back WM_LBUTTONDOWN"}));
  // WA_CLICKACTIVE tells the program that a mouse click caused the activation.
  EXPECT_EQ(log.of(WM_ACTIVATE).at(0).wParam, WPARAM(WA_CLICKACTIVE));
  EXPECT_EQ(GetForegroundWindow(), back);
  EXPECT_TRUE(surface_of(back)->active);
  DestroyWindow(front);
  DestroyWindow(back);
}

TEST_F(InputTest, ARightButtonReleaseAsksForTheContextMenuAtTheScreenPoint) {
  HWND parent = shown();
  HWND child = create_child(parent, 1, WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 60});
  auto log = record_messages();
  click_client(child, {4, 5}, Button::right);
  pump();
  std::vector<LoggedMessage> menus = log.of(WM_CONTEXTMENU);
  // The child's DefWindowProcW passes it on to its parent.
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0].hwnd, child);
  EXPECT_EQ(menus[1].hwnd, parent);
  // The parent receives the message, but wParam still names the child that was clicked.
  EXPECT_EQ(menus[1].wParam, reinterpret_cast<WPARAM>(child));
  // Unlike button messages, this one carries screen coordinates: window, frame, child offset and
  // click add up to (121, 145).
  EXPECT_EQ(menus[1].lParam, MAKELPARAM(100 + 7 + 10 + 4, 100 + 30 + 10 + 5));
  DestroyWindow(parent);
}

TEST_F(InputTest, KeysGoToTheFocusedWindow) {
  HWND parent = shown();
  HWND child = create_child(parent, 1, WS_CHILD | WS_VISIBLE);
  auto log = record_messages();
  // Showing the window gave it the focus, so the parent gets this key although it has a visible
  // child.
  key_press(TestKey::enter);
  pump();
  EXPECT_EQ(log.of(WM_KEYDOWN).at(0).hwnd, parent);
  EXPECT_EQ(log.of(WM_KEYDOWN).at(0).wParam, WPARAM(VK_RETURN));
  SetFocus(child);
  EXPECT_EQ(GetFocus(), child);
  log.clear();
  key_press(TestKey::tab);
  pump();
  ASSERT_EQ(log.of(WM_KEYDOWN).size(), 1u);
  EXPECT_EQ(log.of(WM_KEYDOWN).at(0).hwnd, child);
  EXPECT_EQ(log.of(WM_KEYDOWN).at(0).wParam, WPARAM(VK_TAB));
  DestroyWindow(parent);
}

TEST_F(InputTest, SetFocusMovesFocusWithKillAndSetFocusMessages) {
  HWND parent = shown();
  HWND a = create_child(parent, 1, WS_CHILD | WS_VISIBLE);
  HWND b = create_child(parent, 2, WS_CHILD | WS_VISIBLE, RECT{200, 10, 260, 40});
  SetFocus(a);
  auto log = record_messages();
  // SetFocus returns the previous holder. The loser is told before the winner, and each message
  // names the other window in wParam.
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(sequence(log, {{a, "a"}, {b, "b"}}), (std::vector<std::string>{"a WM_KILLFOCUS", "b WM_SETFOCUS"}));
  EXPECT_EQ(log.of(WM_KILLFOCUS).at(0).wParam, reinterpret_cast<WPARAM>(b));
  EXPECT_EQ(log.of(WM_SETFOCUS).at(0).wParam, reinterpret_cast<WPARAM>(a));
  DestroyWindow(parent);
}

TEST_F(InputTest, TheCursorPositionIsTheDriversAndFollowsTheInput) {
  // No window exists yet, so the position can't have come from a message.
  set_cursor_pos({321, 123});
  POINT p{};
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 321);
  EXPECT_EQ(p.y, 123);
  HWND hwnd = shown();
  move_client(hwnd, {1, 2});
  pump();
  GetCursorPos(&p);
  POINT expected = {100 + 7 + 1, 100 + 30 + 2};
  EXPECT_EQ(p.x, expected.x);
  EXPECT_EQ(p.y, expected.y);
  EXPECT_FALSE(GetCursorPos(nullptr));
  DestroyWindow(hwnd);
}

}  // namespace
