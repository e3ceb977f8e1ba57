// The built-in controls: automatic check boxes, push buttons and static text, as the
// parent hears of them and as they look.
#include <gtest/gtest.h>

#include "support/user_fixture.h"

namespace {

using namespace win32::testing;
using user_test::set_handler;
using user_test::UserLayerTest;

// Drives real BUTTON and STATIC children with simulated mouse and key input, then checks what
// reaches the parent and which pixels are presented. SetUp installs a window procedure that
// appends each WM_COMMAND to commands, and control() makes the children under that same parent.
// Tests create the control, call pump(), send input, pump() again, and then assert on commands, on
// the state the control reports, or on colour counts from pixels_near().
class ControlsTest : public UserLayerTest {
 protected:
  void SetUp() override {
    UserLayerTest::SetUp();
    // The lambda captures this and writes to commands, so the fixture must outlive the parent
    // window. TearDown keeps to that by destroying the parent itself before the base class tears
    // down.
    set_handler([this](HWND h, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
      if (message == WM_COMMAND) {
        HWND control = reinterpret_cast<HWND>(lparam);
        // The check state is asked for while the notification is still being handled. That is how
        // a test can tell a toggle made before the notification from one made after it.
        commands.push_back({wparam, control, int(SendMessageW(control, BM_GETCHECK, 0, 0))});
      }
      return DefWindowProcW(h, message, wparam, lparam);
    });
    // A class background may be a system colour index plus one cast to a brush; the added one
    // keeps index 0 distinct from a null brush.
    register_test_class(0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    parent = create_top();
    // A child with WS_VISIBLE is really visible once its parent is, so the parent has to be shown
    // before pixels are looked at.
    ShowWindow(parent, SW_SHOW);
    // A stock object belongs to the system, so no test deletes this font.
    font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }
  void TearDown() override {
    // Destroying the parent takes its child controls along, so tests need not destroy them. After
    // the Alt+F4 test the handle is already dead and this call just returns FALSE.
    DestroyWindow(parent);
    UserLayerTest::TearDown();
  }

  // The rectangle is in the parent's client coordinates with right and bottom exclusive: {24, 24,
  // 374, 52} makes a control 350 wide and 28 high. For a child window the menu argument carries
  // the control id.
  HWND control(const WCHAR* cls, const WCHAR* text, DWORD style, RECT at, int id) {
    HWND hwnd = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, at.left, at.top, at.right - at.left,
                                at.bottom - at.top, parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)),
                                nullptr, nullptr);
    // The font is set here for every control, and FontsAreKeptButNotOwned relies on it for its
    // first check.
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return hwnd;
  }

  // How many pixels of a window's presented client area are close to a colour.
  int pixels_near(HWND hwnd, COLORREF color, int tolerance = 40) {
    RECT client;
    GetClientRect(hwnd, &client);
    // COLORREF keeps red in its low byte, while the shifts below read red from bits 16 to 23, so
    // the wanted colour is converted first.
    uint32_t want = rgb_of(color);
    int count = 0;
    for (int y = 0; y < client.bottom; ++y)
      for (int x = 0; x < client.right; ++x) {
        std::optional<uint32_t> p = presented_pixel(hwnd, {x, y});
        // A point with no presented pixel is left out of the count.
        if (!p) continue;
        int dr = int((*p >> 16) & 0xFF) - int((want >> 16) & 0xFF);
        int dg = int((*p >> 8) & 0xFF) - int((want >> 8) & 0xFF);
        int db = int(*p & 0xFF) - int(want & 0xFF);
        // Each channel must be within the tolerance by itself. For the accent (0, 103, 192) and a
        // tolerance of 40 that admits red up to 40, green 63 to 143 and blue 152 to 232, which
        // leaves room for blended edges.
        if (std::abs(dr) <= tolerance && std::abs(dg) <= tolerance && std::abs(db) <= tolerance) ++count;
      }
    return count;
  }

  // One WM_COMMAND as the parent received it. The low word of wparam is the control id and the
  // high word the notification code.
  struct Command {
    WPARAM wparam;
    HWND control;
    int check_when_notified;
  };
  std::vector<Command> commands;
  HWND parent = nullptr;
  HFONT font = nullptr;
};

TEST_F(ControlsTest, ACheckBoxClickTogglesThenNotifiesTheParent) {
  HWND box = control(u"BUTTON", u"Option", BS_AUTOCHECKBOX, RECT{24, 24, 374, 52}, 2000);
  pump();
  click_client(box, {10, 14});
  pump();
  // ASSERT rather than EXPECT, because the lines below index into the vector.
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wparam, MAKEWPARAM(2000, BN_CLICKED));
  EXPECT_EQ(commands[0].control, box);
  EXPECT_EQ(commands[0].check_when_notified, BST_CHECKED);
  EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  click_client(box, {10, 14});
  pump();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[1].check_when_notified, BST_UNCHECKED);
  // The click took the focus.
  EXPECT_EQ(GetFocus(), box);
}

TEST_F(ControlsTest, SetCheckChangesTheStateWithoutNotifying) {
  HWND box = control(u"BUTTON", u"Option", BS_AUTOCHECKBOX, RECT{24, 24, 374, 52}, 2000);
  EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
  // Pumping before the check gives a notification that was merely posted the chance to show up.
  pump();
  EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_TRUE(commands.empty());
}

TEST_F(ControlsTest, TheCheckMarkIsDrawnInTheAccentColourOnlyWhenChecked) {
  HWND box = control(u"BUTTON", u"Option", BS_AUTOCHECKBOX, RECT{24, 24, 374, 52}, 2000);
  pump();
  const COLORREF accent = RGB(0, 103, 192);
  // The count with the box clear is the baseline, so accent pixels that belong to the unchecked
  // look do not pass for a mark.
  int unchecked = pixels_near(box, accent);
  SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
  pump();
  int checked = pixels_near(box, accent);
  EXPECT_GT(checked, unchecked + 10);
  // The label is drawn: dark text pixels to the right of the box.
  EXPECT_GT(pixels_near(box, RGB(0, 0, 0), 90), 20);
}

// The button under test is 96 by 32, so client x from 0 to 95 and y from 0 to 31 are inside it.
struct PushCase {
  const char* name;
  POINT release;  // client point of the button
  bool clicked;
};

class PushButtonCase : public ControlsTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PushButtonCase, ClicksOnlyWhenReleasedInside) {
  HWND button = control(u"BUTTON", u"Done", BS_DEFPUSHBUTTON, RECT{286, 220, 382, 252}, IDOK);
  pump();
  press_client(button, {40, 16});
  pump();
  // BM_GETSTATE answers several flags at once, so the pushed bit is masked out instead of
  // comparing the whole value.
  EXPECT_TRUE(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
  // The pointer moves before it is released, so the button meets the new position while still
  // held. Both points stay relative to the button even when they lie outside it.
  move_client(button, GetParam().release);
  release_client(button, GetParam().release);
  pump();
  EXPECT_FALSE(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
  if (GetParam().clicked) {
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wparam, MAKEWPARAM(IDOK, BN_CLICKED));
    EXPECT_EQ(commands[0].control, button);
  } else {
    EXPECT_TRUE(commands.empty());
  }
}

// The point {96, 16} is the first column past the right edge, which catches a hit test that treats
// the edge as inclusive.
INSTANTIATE_TEST_SUITE_P(Releases, PushButtonCase,
                         ::testing::Values(PushCase{"inside", {50, 20}, true}, PushCase{"outside", {150, 20}, false},
                                           PushCase{"just_past_the_edge", {96, 16}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlsTest, SpacePressesTheFocusedButtonAndTogglesAFocusedCheckBox) {
  HWND button = control(u"BUTTON", u"Done", BS_PUSHBUTTON, RECT{286, 220, 382, 252}, 5);
  HWND box = control(u"BUTTON", u"Option", BS_AUTOCHECKBOX, RECT{24, 24, 374, 52}, 6);
  SetFocus(button);
  key_down(TestKey::space);
  pump();
  EXPECT_TRUE(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
  // Key down only pushes the button in; the click must wait for key up.
  EXPECT_TRUE(commands.empty());
  key_up(TestKey::space);
  pump();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wparam, MAKEWPARAM(5, BN_CLICKED));
  SetFocus(box);
  key_press(TestKey::space);
  pump();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  // Enter and Escape mean nothing to an ordinary window's controls.
  key_press(TestKey::enter);
  key_press(TestKey::escape);
  pump();
  EXPECT_EQ(commands.size(), 2u);
}

struct CharCase {
  const char* name;
  DWORD style;
  const char16_t* typed;  // characters typed one after another on the focused control
  int expected;           // BM_GETCHECK after the last one
};

class CheckBoxCharCase : public ControlsTest, public ::testing::WithParamInterface<CharCase> {};

// '+' and '=' check a focused check box and '-' clears it, whatever its state was, without
// notifying the parent; other characters and push buttons are left alone.
TEST_P(CheckBoxCharCase, PlusAndEqualsCheckMinusClears) {
  const CharCase& c = GetParam();
  HWND box = control(u"BUTTON", u"Option", c.style, RECT{24, 24, 374, 52}, 7);
  SetFocus(box);
  pump();
  for (const char16_t* ch = c.typed; *ch; ++ch) key_press(TestKey::other, *ch);
  pump();
  EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), c.expected);
  EXPECT_TRUE(commands.empty());
}

// In last_key_wins the box goes clear, checked, clear, checked. The push button case expects
// BST_UNCHECKED because such a button has no check state to report.
INSTANTIATE_TEST_SUITE_P(
    Keys, CheckBoxCharCase,
    ::testing::Values(CharCase{"plus_checks", BS_AUTOCHECKBOX, u"+", BST_CHECKED},
                      CharCase{"equals_checks", BS_AUTOCHECKBOX, u"=", BST_CHECKED},
                      CharCase{"plus_twice_stays_checked", BS_AUTOCHECKBOX, u"++", BST_CHECKED},
                      CharCase{"minus_clears", BS_AUTOCHECKBOX, u"+-", BST_UNCHECKED},
                      CharCase{"minus_on_clear_stays_clear", BS_AUTOCHECKBOX, u"-", BST_UNCHECKED},
                      CharCase{"last_key_wins", BS_AUTOCHECKBOX, u"-=-+", BST_CHECKED},
                      CharCase{"other_characters_do_nothing", BS_AUTOCHECKBOX, u"x*_", BST_UNCHECKED},
                      CharCase{"a_plain_check_box_too", BS_CHECKBOX, u"=", BST_CHECKED},
                      CharCase{"a_push_button_has_no_check", BS_PUSHBUTTON, u"+", BST_UNCHECKED}),
    [](const auto& info) { return std::string(info.param.name); });

// The focus is on the child, yet WM_CLOSE must go to the parent. The fixture's handler passes it
// to DefWindowProcW, which destroys the parent and the box with it.
TEST_F(ControlsTest, AltF4OnAFocusedControlClosesItsTopLevelWindow) {
  HWND box = control(u"BUTTON", u"Option", BS_AUTOCHECKBOX, RECT{24, 24, 374, 52}, 6);
  SetFocus(box);
  auto log = record_messages();
  alt_f4();
  pump();
  std::vector<LoggedMessage> closes = log.of(WM_CLOSE);
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0].hwnd, parent);
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(box));
}

TEST_F(ControlsTest, FontsAreKeptButNotOwned) {
  HWND text = control(u"STATIC", u"Note", SS_LEFT, RECT{24, 170, 374, 194}, 0);
  EXPECT_EQ(SendMessageW(text, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
  HFONT own = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Segoe UI");
  // This replaces the font that control() set.
  SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(own), FALSE);
  EXPECT_EQ(SendMessageW(text, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(own));
  DestroyWindow(text);
  // The control is gone; the font is still the program's to delete.
  EXPECT_TRUE(DeleteObject(own));
  // A plain window keeps no font at all.
  SendMessageW(parent, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  EXPECT_EQ(SendMessageW(parent, WM_GETFONT, 0, 0), 0);
}

TEST_F(ControlsTest, StaticTextWrapsAtWords) {
  HWND one_line = control(u"STATIC", u"Short", SS_LEFT, RECT{10, 10, 310, 60}, 0);
  HWND wrapped = control(u"STATIC", u"Several words that cannot fit on one line", SS_LEFT, RECT{10, 70, 90, 170}, 0);
  pump();
  // Counts pixel rows holding at least one dark pixel, leaving a row at the first hit so that it
  // counts once. Green below 128 serves as the test for dark.
  auto dark_rows = [&](HWND hwnd) {
    RECT c;
    GetClientRect(hwnd, &c);
    int rows = 0;
    for (int y = 0; y < c.bottom; ++y)
      for (int x = 0; x < c.right; ++x)
        if (std::optional<uint32_t> p = presented_pixel(hwnd, {x, y}); p && ((*p >> 8) & 0xFF) < 128) {
          ++rows;
          break;
        }
    return rows;
  };
  int single = dark_rows(one_line);
  // Without this check a label that drew nothing would give 0 and make the comparison below far
  // too easy.
  EXPECT_GT(single, 4);
  // The second label is 80 pixels wide, so its words must spread over several lines. If one line
  // covers 10 rows, this one needs at least 21.
  EXPECT_GT(dark_rows(wrapped), 2 * single);
}

TEST_F(ControlsTest, TheDefaultButtonHasAnAccentBorderAndAPlainOneDoesNot) {
  HWND def = control(u"BUTTON", u"Done", BS_DEFPUSHBUTTON, RECT{10, 10, 106, 42}, 1);
  HWND plain = control(u"BUTTON", u"Other", BS_PUSHBUTTON, RECT{120, 10, 216, 42}, 2);
  pump();
  // A one-pixel outline of a 96 by 32 button has 252 pixels, so 100 leaves room for rounded or
  // blended corners.
  EXPECT_GT(pixels_near(def, RGB(0, 103, 192)), 100);
  EXPECT_EQ(pixels_near(plain, RGB(0, 103, 192)), 0);
}

}  // namespace
