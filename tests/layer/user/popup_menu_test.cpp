// Popup menus: building them, TrackPopupMenu's surface and placement, choosing with either
// button or the keyboard, cancelling, and the WM_COMMAND that reaches the owner afterwards.
#include <gtest/gtest.h>

#include "support/user_fixture.h"

namespace {

using namespace win32::testing;
using user_test::sequence;
using user_test::set_handler;
using user_test::UserLayerTest;

class PopupMenuTest : public UserLayerTest {
 protected:
  void SetUp() override {
    UserLayerTest::SetUp();
    owner = create_top();
    ShowWindow(owner, SW_SHOW);
    pump();
    menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1001, u"Open");
    AppendMenuW(menu, MF_STRING, 1002, u"Settings");
    AppendMenuW(menu, MF_SEPARATOR, 77, u"ignored");
    AppendMenuW(menu, MF_STRING, 1003, u"Exit");
  }
  void TearDown() override {
    on_idle(nullptr);
    DestroyMenu(menu);
    DestroyWindow(owner);
    UserLayerTest::TearDown();
  }

  // Runs TrackPopupMenu with `act` performed once the menu is shown; answers its result.
  BOOL track(UINT flags, POINT at, std::function<void(const PopupMenuInfo&)> act) {
    bool acted = false;
    on_idle([&] {
      if (acted) return false;
      std::optional<PopupMenuInfo> shown = shown_popup_menu();
      if (!shown) return false;
      seen = *shown;
      acted = true;
      act(*shown);
      return true;
    });
    BOOL r = TrackPopupMenu(menu, flags, at.x, at.y, 0, owner, nullptr);
    on_idle(nullptr);
    return r;
  }

  std::vector<LoggedMessage> commands_after() {
    auto log = record_messages(owner);
    pump();
    return log.of(WM_COMMAND);
  }

  HWND owner = nullptr;
  HMENU menu = nullptr;
  PopupMenuInfo seen;
};

constexpr UINT tray_flags = TPM_LEFTALIGN | TPM_BOTTOMALIGN | TPM_RIGHTBUTTON;

TEST_F(PopupMenuTest, AChoiceIsPostedToTheOwnerAfterTheCallReturns) {
  auto log = record_messages(owner);
  BOOL r = track(tray_flags, {900, 600}, [](const PopupMenuInfo&) { click_menu_item(u"Settings", Button::right); });
  EXPECT_TRUE(r);
  EXPECT_EQ(sequence(log, {{owner, "owner"}}), (std::vector<std::string>{"owner WM_ENTERMENULOOP", "owner WM_EXITMENULOOP"}));
  std::vector<LoggedMessage> commands = commands_after();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, WPARAM(1002));
  EXPECT_EQ(commands[0].lParam, 0);
  EXPECT_EQ(commands[0].delivery, Delivery::posted);
  EXPECT_FALSE(shown_popup_menu().has_value());
}

TEST_F(PopupMenuTest, TheMenuShowsItsItemsWithItsBottomLeftAtThePoint) {
  track(tray_flags, {900, 600}, [](const PopupMenuInfo&) { key_press(TestKey::escape); });
  EXPECT_EQ(seen.menu, menu);
  EXPECT_EQ(seen.owner, owner);
  EXPECT_EQ(seen.frame.left, 900);
  EXPECT_EQ(seen.frame.bottom, 600);
  ASSERT_EQ(seen.items.size(), 4u);
  EXPECT_EQ(seen.items[0].text, u"Open");
  EXPECT_EQ(seen.items[0].id, 1001u);
  EXPECT_TRUE(seen.items[2].separator);
  EXPECT_EQ(seen.items[2].id, 0u);
  EXPECT_TRUE(seen.items[2].text.empty());
  EXPECT_EQ(seen.items[3].text, u"Exit");
  // Items stack downwards inside the frame, the separator thinner than a text item.
  for (size_t i = 1; i < seen.items.size(); ++i) EXPECT_EQ(seen.items[i].screen.top, seen.items[i - 1].screen.bottom);
  EXPECT_GE(seen.items[0].screen.top, seen.frame.top);
  EXPECT_LE(seen.items[3].screen.bottom, seen.frame.bottom);
  EXPECT_LT(seen.items[2].screen.bottom - seen.items[2].screen.top,
            seen.items[0].screen.bottom - seen.items[0].screen.top);
  EXPECT_TRUE(commands_after().empty());
}

// Where the menu's top-left corner lands for a menu of the given size.
using Corner = std::function<POINT(int width, int height)>;

struct PlaceCase {
  const char* name;
  UINT flags;
  POINT at;
  Corner expected;
};

class MenuPlacement : public PopupMenuTest, public ::testing::WithParamInterface<PlaceCase> {};

// The menu lands as its flags align it on the point; one that would leave the 1920 by
// 1080 screen goes to the other side of the point, and what still would not fit is pushed
// back onto the screen.
TEST_P(MenuPlacement, AlignsThePointFlipsAtAnEdgeAndStaysOnScreen) {
  const PlaceCase& c = GetParam();
  track(c.flags, c.at, [](const PopupMenuInfo&) { key_press(TestKey::escape); });
  RECT f = seen.frame;
  int width = f.right - f.left, height = f.bottom - f.top;
  ASSERT_GT(width, 0);
  ASSERT_GT(height, 0);
  POINT want = c.expected(width, height);
  EXPECT_EQ(f.left, want.x);
  EXPECT_EQ(f.top, want.y);
  EXPECT_GE(f.left, 0);
  EXPECT_GE(f.top, 0);
  EXPECT_LE(f.right, 1920);
  EXPECT_LE(f.bottom, 1080);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, MenuPlacement,
    ::testing::Values(
        PlaceCase{"left_top", TPM_LEFTALIGN | TPM_TOPALIGN, {300, 200}, [](int, int) { return POINT{300, 200}; }},
        PlaceCase{"right_bottom", TPM_RIGHTALIGN | TPM_BOTTOMALIGN, {800, 700},
                  [](int w, int h) { return POINT{800 - w, 700 - h}; }},
        PlaceCase{"centre_vcentre", TPM_CENTERALIGN | TPM_VCENTERALIGN, {800, 500},
                  [](int w, int h) { return POINT{800 - w / 2, 500 - h / 2}; }},
        PlaceCase{"tray_middle", tray_flags, {900, 600}, [](int, int h) { return POINT{900, 600 - h}; }},
        // A tray in the bottom-right corner: the menu opens to the left of the point.
        PlaceCase{"tray_bottom_right", tray_flags, {1915, 1075}, [](int w, int h) { return POINT{1915 - w, 1075 - h}; }},
        // A panel along the top: the menu opens below the point.
        PlaceCase{"tray_top_left", tray_flags, {10, 5}, [](int, int) { return POINT{10, 5}; }},
        PlaceCase{"tray_top_right", tray_flags, {1915, 5}, [](int w, int) { return POINT{1915 - w, 5}; }},
        PlaceCase{"tray_right_edge_exactly", tray_flags, {1919, 1079},
                  [](int w, int h) { return POINT{1919 - w, 1079 - h}; }},
        PlaceCase{"right_aligned_at_the_left_edge", TPM_RIGHTALIGN | TPM_TOPALIGN, {4, 300},
                  [](int, int) { return POINT{4, 300}; }},
        PlaceCase{"centred_at_the_right_edge", TPM_CENTERALIGN | TPM_VCENTERALIGN, {1918, 1078},
                  [](int w, int h) { return POINT{1920 - w, 1080 - h}; }},
        // A point off the screen (a stale or foreign position): the menu is pushed back on.
        PlaceCase{"point_past_the_right", tray_flags, {2500, 600}, [](int w, int h) { return POINT{1920 - w, 600 - h}; }},
        PlaceCase{"point_above_the_top", tray_flags, {600, -40}, [](int, int) { return POINT{600, 0}; }}),
    [](const auto& info) { return std::string(info.param.name); });

// With a second monitor to the right of the 1920 by 1080 primary one, a menu stays on the
// monitor that holds the point; a point on neither counts on the primary monitor.
struct MonitorCase {
  const char* name;
  POINT at;
  Corner expected;
};

class MenuOnItsMonitor : public PopupMenuTest, public ::testing::WithParamInterface<MonitorCase> {};

TEST_P(MenuOnItsMonitor, StaysOnTheMonitorThatHoldsThePoint) {
  set_other_monitors({RECT{1920, 0, 3200, 1024}});
  const MonitorCase& c = GetParam();
  track(tray_flags, c.at, [](const PopupMenuInfo&) { key_press(TestKey::escape); });
  RECT f = seen.frame;
  POINT want = c.expected(f.right - f.left, f.bottom - f.top);
  EXPECT_EQ(f.left, want.x);
  EXPECT_EQ(f.top, want.y);
}

INSTANTIATE_TEST_SUITE_P(
    Points, MenuOnItsMonitor,
    ::testing::Values(
        // Near the primary monitor's right edge the menu opens leftwards, not onto the other.
        MonitorCase{"primary_right_edge", {1910, 700}, [](int w, int h) { return POINT{1910 - w, 700 - h}; }},
        MonitorCase{"second_left_edge", {1925, 700}, [](int, int h) { return POINT{1925, 700 - h}; }},
        MonitorCase{"second_bottom_right", {3190, 1020}, [](int w, int h) { return POINT{3190 - w, 1020 - h}; }},
        // Below the shorter second monitor: on neither, so kept on the primary one.
        MonitorCase{"below_the_second", {2500, 1070}, [](int w, int h) { return POINT{1920 - w, 1070 - h}; }}),
    [](const auto& info) { return std::string(info.param.name); });

// A menu taller than the screen keeps its top on the screen.
TEST_F(PopupMenuTest, AMenuTallerThanTheScreenStartsAtItsTop) {
  for (int i = 0; i < 60; ++i) AppendMenuW(menu, MF_STRING, 2000 + i, u"More");
  track(tray_flags, {900, 600}, [](const PopupMenuInfo&) { key_press(TestKey::escape); });
  EXPECT_EQ(seen.frame.top, 0);
  EXPECT_GT(seen.frame.bottom, 1080);
}

struct CancelCase {
  const char* name;
  std::function<void(const PopupMenuInfo&)> act;
};

class MenuCancel : public PopupMenuTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(MenuCancel, ClosesWithoutACommand) {
  auto log = record_messages(owner);
  EXPECT_TRUE(track(tray_flags, {900, 600}, GetParam().act));
  EXPECT_EQ(log.of(WM_EXITMENULOOP).size(), 1u);
  EXPECT_TRUE(commands_after().empty());
  EXPECT_FALSE(shown_popup_menu().has_value());
  EXPECT_EQ(TrackPopupMenu(menu, tray_flags | TPM_RETURNCMD, 900, 600, 0, owner, nullptr), 0)
      << "a session without input cancels too";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MenuCancel,
    ::testing::Values(CancelCase{"outside_click", [](const PopupMenuInfo&) { click_outside_menu(); }},
                      CancelCase{"escape", [](const PopupMenuInfo&) { key_press(TestKey::escape); }},
                      CancelCase{"grab_lost", [](const PopupMenuInfo&) { steal_menu_grab(); }},
                      CancelCase{"separator_click",
                                 [](const PopupMenuInfo& m) {
                                   RECT r = m.items[2].screen;
                                   click_at({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
                                   key_press(TestKey::escape);
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

POINT item_point(const PopupMenuInfo& m, size_t item, int dx, int dy, bool from_bottom_right) {
  const RECT& r = m.items[item].screen;
  return from_bottom_right ? POINT{r.right + dx, r.bottom + dy} : POINT{r.left + dx, r.top + dy};
}

struct ItemEdgeCase {
  const char* name;
  std::function<POINT(const PopupMenuInfo&)> at;
  BOOL chosen;  // TPM_RETURNCMD's answer: the item's id, or 0 when nothing was chosen
};

class MenuItemEdge : public PopupMenuTest, public ::testing::WithParamInterface<ItemEdgeCase> {};

// An item holds its top and left edges, not its bottom and right ones: a press on the
// bottom edge of one item chooses the next, a press on the menu's right or bottom edge is
// outside it and cancels.
TEST_P(MenuItemEdge, APressChoosesTheItemWhoseRectangleHoldsIt) {
  BOOL r = track(tray_flags | TPM_RETURNCMD, {900, 600}, [](const PopupMenuInfo& m) {
    click_at(GetParam().at(m));
    key_press(TestKey::escape);
  });
  EXPECT_EQ(r, GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, MenuItemEdge,
    ::testing::Values(
        ItemEdgeCase{"first_items_top_left", [](const PopupMenuInfo& m) { return item_point(m, 0, 0, 0, false); },
                     1001},
        ItemEdgeCase{"first_items_bottom_edge_is_the_next_item",
                     [](const PopupMenuInfo& m) { return POINT{m.items[0].screen.left + 5, m.items[0].screen.bottom}; },
                     1002},
        ItemEdgeCase{"an_items_last_pixel", [](const PopupMenuInfo& m) { return item_point(m, 1, -1, -1, true); },
                     1002},
        ItemEdgeCase{"the_last_items_last_pixel", [](const PopupMenuInfo& m) { return item_point(m, 3, -1, -1, true); },
                     1003},
        ItemEdgeCase{"the_menus_right_edge_is_outside",
                     [](const PopupMenuInfo& m) { return POINT{m.frame.right, m.items[3].screen.top + 2}; }, 0},
        ItemEdgeCase{"the_menus_bottom_edge_is_outside",
                     [](const PopupMenuInfo& m) { return POINT{m.items[3].screen.left + 5, m.frame.bottom}; }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopupMenuTest, WithoutRightButtonTheRightButtonDoesNotChoose) {
  track(TPM_LEFTALIGN, {300, 300}, [](const PopupMenuInfo&) {
    click_menu_item(u"Open", Button::right);
    key_press(TestKey::escape);
  });
  EXPECT_TRUE(commands_after().empty());
  track(TPM_LEFTALIGN, {300, 300}, [](const PopupMenuInfo&) { click_menu_item(u"Open", Button::left); });
  ASSERT_EQ(commands_after().size(), 1u);
}

TEST_F(PopupMenuTest, ReturnCmdAnswersTheIdAndPostsNothing) {
  BOOL r = track(tray_flags | TPM_RETURNCMD, {900, 600}, [](const PopupMenuInfo&) { click_menu_item(u"Exit"); });
  EXPECT_EQ(r, 1003);
  EXPECT_TRUE(commands_after().empty());
}

TEST_F(PopupMenuTest, TheKeyboardMovesTheHighlightOverSeparatorsAndEnterChooses) {
  int hot_before_enter = -2;
  BOOL r = track(tray_flags | TPM_RETURNCMD, {900, 600}, [&](const PopupMenuInfo&) {
    key_press(TestKey::down);  // Open
    key_press(TestKey::down);  // Settings
    key_press(TestKey::down);  // past the separator: Exit
    on_idle([&] {
      if (auto m = shown_popup_menu()) hot_before_enter = m->hot;
      key_press(TestKey::enter);
      on_idle(nullptr);
      return true;
    });
  });
  EXPECT_EQ(hot_before_enter, 3);
  EXPECT_EQ(r, 1003);
}

TEST_F(PopupMenuTest, HoveringHighlightsTheItemUnderThePointer) {
  int hot = -2;
  track(tray_flags, {900, 600}, [&](const PopupMenuInfo& m) {
    RECT r = m.items[1].screen;
    move_to({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    on_idle([&] {
      if (auto shown = shown_popup_menu()) hot = shown->hot;
      key_press(TestKey::escape);
      on_idle(nullptr);
      return true;
    });
  });
  EXPECT_EQ(hot, 1);
}

TEST_F(PopupMenuTest, OtherWindowsKeepWorkingWhileTheMenuIsOpen) {
  HWND other = create_top();
  ShowWindow(other, SW_SHOW);
  pump();
  auto log = record_messages(other);
  track(tray_flags, {900, 600}, [&](const PopupMenuInfo&) {
    PostMessageW(other, WM_USER, 5, 0);
    InvalidateRect(other, nullptr, FALSE);
    // The menu closes only once the loop has run out of other work.
    on_idle([] {
      key_press(TestKey::escape);
      on_idle(nullptr);
      return true;
    });
  });
  EXPECT_EQ(log.of(WM_USER).size(), 1u);
  EXPECT_EQ(log.of(WM_PAINT).size(), 1u);
  DestroyWindow(other);
}

TEST_F(PopupMenuTest, ASecondMenuWhileOneIsOpenIsRefused) {
  HMENU second = CreatePopupMenu();
  AppendMenuW(second, MF_STRING, 1, u"x");
  BOOL nested = -1;
  DWORD error = 0;
  track(tray_flags, {900, 600}, [&](const PopupMenuInfo&) {
    nested = TrackPopupMenu(second, 0, 10, 10, 0, owner, nullptr);
    error = GetLastError();
    key_press(TestKey::escape);
  });
  EXPECT_EQ(nested, FALSE);
  EXPECT_EQ(error, DWORD(ERROR_POPUP_ALREADY_ACTIVE));
  DestroyMenu(second);
}

TEST_F(PopupMenuTest, AQuitWhileTheMenuIsOpenClosesItAndStaysForTheProgramsLoop) {
  track(tray_flags, {900, 600}, [&](const PopupMenuInfo&) { PostQuitMessage(4); });
  EXPECT_FALSE(shown_popup_menu().has_value());
  MSG msg;
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.wParam, WPARAM(4));
}

TEST_F(PopupMenuTest, TheHighlightedItemIsDrawnDifferentlyAndTextIsVisible) {
  std::optional<uint32_t> hot_pixel, cold_pixel;
  int dark_in_exit = 0;
  track(tray_flags, {900, 600}, [&](const PopupMenuInfo& m) {
    RECT r = m.items[1].screen;
    move_to({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    on_idle([&] {
      std::optional<PopupMenuInfo> shown = shown_popup_menu();
      // A spot of each item's background, right of where its text ends.
      RECT hot = shown->items[1].screen, cold = shown->items[0].screen;
      hot_pixel = popup_menu_pixel({hot.right - 12, (hot.top + hot.bottom) / 2});
      cold_pixel = popup_menu_pixel({cold.right - 12, (cold.top + cold.bottom) / 2});
      RECT exit = shown->items[3].screen;
      for (int y = exit.top; y < exit.bottom; ++y)
        for (int x = exit.left; x < exit.right; ++x)
          if (std::optional<uint32_t> p = popup_menu_pixel({x, y}); p && ((*p >> 8) & 0xFF) < 100) ++dark_in_exit;
      key_press(TestKey::escape);
      on_idle(nullptr);
      return true;
    });
  });
  ASSERT_TRUE(hot_pixel && cold_pixel);
  EXPECT_NE(*hot_pixel, *cold_pixel);
  // The highlight is a light blue: more blue than red.
  EXPECT_GT(*hot_pixel & 0xFF, (*hot_pixel >> 16) & 0xFF);
  EXPECT_GT(dark_in_exit, 10);
}

TEST_F(PopupMenuTest, TheMenuEndsWhenItsOwnerIsDestroyed) {
  BOOL r = track(tray_flags | TPM_RETURNCMD, {900, 600}, [&](const PopupMenuInfo&) { DestroyWindow(owner); });
  EXPECT_EQ(r, 0);
  EXPECT_FALSE(shown_popup_menu().has_value());
}

TEST_F(PopupMenuTest, TheMenuEndsWhenTheDisplayGoes) {
  BOOL r = track(tray_flags | TPM_RETURNCMD, {900, 600}, [&](const PopupMenuInfo&) { lose_display(); });
  EXPECT_EQ(r, 0);
  MSG msg;
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), -1);
  EXPECT_EQ(msg.wParam, WPARAM(1));
}

TEST_F(PopupMenuTest, TheMenuSurfaceIsNotAWindow) {
  track(tray_flags, {900, 600}, [&](const PopupMenuInfo&) {
    // The owner's surface is the only top-level one: the popup is not a window.
    EXPECT_EQ(top_level_surfaces().size(), 1u);
    key_press(TestKey::escape);
  });
  EXPECT_EQ(live_windows(), 1u);
}

TEST_F(PopupMenuTest, MenuHandlesAreCheckedAndCounted) {
  EXPECT_EQ(live_menus(), 1u);
  HMENU other = CreatePopupMenu();
  EXPECT_EQ(live_menus(), 2u);
  EXPECT_TRUE(DestroyMenu(other));
  EXPECT_EQ(live_menus(), 1u);
  SetLastError(0);
  EXPECT_FALSE(DestroyMenu(other));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_MENU_HANDLE));
  EXPECT_FALSE(AppendMenuW(other, MF_STRING, 1, u"x"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_MENU_HANDLE));
  EXPECT_FALSE(TrackPopupMenu(other, 0, 0, 0, 0, owner, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_MENU_HANDLE));
  EXPECT_FALSE(DestroyMenu(reinterpret_cast<HMENU>(owner)));
  EXPECT_FALSE(AppendMenuW(menu, MF_POPUP, 1, u"submenus are not supported"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CALL_NOT_IMPLEMENTED));
}

}  // namespace
