// Shell_NotifyIconW: adding, changing, versioning and deleting icons, what the host is
// given, and how host input reaches the icon's window for each version.
#include <gtest/gtest.h>
#include <shellapi.h>

#include "support/user_fixture.h"

namespace {

using namespace win32::testing;
using user_test::UserLayerTest;

// Tests Shell_NotifyIconW from both ends: what the tray host is told about an icon, and what the
// icon's window receives when the host reports input. The base fixture supplies a top-level window
// and a filled record; a test adds an icon, then reads it back through tray_icons() or injects a
// tray event and pumps the queue so that the posted callbacks reach the window. The version set
// after the add decides both whether the tooltip shows and how a callback is packed, so it must be
// set before input is injected.
constexpr UINT callback = WM_APP + 42;

class NotifyIconTest : public UserLayerTest {
 protected:
  void SetUp() override {
    UserLayerTest::SetUp();
    owner = create_top();
  }
  // The window goes before the base fixture is torn down, the reverse of SetUp. The check is there
  // because one test destroys the owner itself.
  void TearDown() override {
    if (IsWindow(owner)) DestroyWindow(owner);
    UserLayerTest::TearDown();
  }

  // Returns a fresh record by value, so a test can spoil or change its own copy. The tip is cut to
  // 127 units plus a terminator, the size of szTip, and the callback message is filled in even
  // when NIF_MESSAGE is absent from the flags.
  NOTIFYICONDATAW record(UINT id = 1, UINT flags = NIF_MESSAGE | NIF_ICON | NIF_TIP, const WCHAR* tip = u"Vistrel") {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = owner;
    data.uID = id;
    data.uFlags = flags;
    data.uCallbackMessage = callback;
    data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    lstrcpynW(data.szTip, tip, 128);
    return data;
  }

  // Takes the record by value because uVersion shares its storage with uTimeout in a union; the
  // caller's record stays as it was for later calls.
  BOOL set_version(NOTIFYICONDATAW data, UINT version) {
    data.uVersion = version;
    return Shell_NotifyIconW(NIM_SETVERSION, &data);
  }

  HWND owner = nullptr;
};

TEST_F(NotifyIconTest, AddShowsTheIconWithItsImageAndTooltip) {
  NOTIFYICONDATAW data = record();
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  std::vector<TrayIconInfo> icons = tray_icons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].hwnd, owner);
  EXPECT_EQ(icons[0].id, 1u);
  EXPECT_EQ(icons[0].callback_message, callback);
  EXPECT_EQ(icons[0].tooltip, u"Vistrel");
  EXPECT_EQ(icons[0].image_size, 32);
  EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
  EXPECT_TRUE(tray_icons().empty());
}

TEST_F(NotifyIconTest, AnIconIsKnownByWindowAndId) {
  NOTIFYICONDATAW first = record(1), second = record(2);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &first));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &first));
  EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, &second));
  EXPECT_EQ(tray_icons().size(), 2u);
  EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &first));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &first));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &first));
  EXPECT_FALSE(set_version(first, NOTIFYICON_VERSION_4));
  ASSERT_EQ(tray_icons().size(), 1u);
  EXPECT_EQ(tray_icons()[0].id, 2u);
  Shell_NotifyIconW(NIM_DELETE, &second);
}

TEST_F(NotifyIconTest, ABadWindowOrRecordIsRefused) {
  NOTIFYICONDATAW data = record();
  // A handle that was valid and then destroyed, rather than a made-up number, so the refusal
  // depends on whether the window still exists.
  HWND gone = create_top();
  DestroyWindow(gone);
  data.hWnd = gone;
  SetLastError(0);
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
  data.hWnd = nullptr;
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
  data = record();
  data.cbSize = 12;
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, nullptr));
  EXPECT_TRUE(tray_icons().empty());
}

struct TipCase {
  const char* name;
  UINT add_flags;
  UINT version;
  std::u16string shown;
};

class TooltipRule : public NotifyIconTest, public ::testing::WithParamInterface<TipCase> {};

TEST_P(TooltipRule, TheHostGetsTheTipOnlyWhenTheFlagsAndVersionAllowIt) {
  NOTIFYICONDATAW data = record(1, GetParam().add_flags);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  // Version 0 in the table means NIM_SETVERSION is not sent and the icon keeps the behaviour it
  // was added with.
  if (GetParam().version) {
    ASSERT_TRUE(set_version(data, GetParam().version));
  }
  ASSERT_EQ(tray_icons().size(), 1u);
  // Under version 4 a tip shows only if NIF_SHOWTIP accompanies NIF_TIP, as the window may draw
  // its own; the older versions need NIF_TIP alone.
  EXPECT_EQ(tray_icons()[0].tooltip, GetParam().shown);
  Shell_NotifyIconW(NIM_DELETE, &data);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, TooltipRule,
    ::testing::Values(TipCase{"tip_old_version", NIF_MESSAGE | NIF_ICON | NIF_TIP, 0, u"Vistrel"},
                      TipCase{"tip_version_3", NIF_MESSAGE | NIF_ICON | NIF_TIP, NOTIFYICON_VERSION, u"Vistrel"},
                      TipCase{"tip_version_4_without_showtip", NIF_MESSAGE | NIF_ICON | NIF_TIP, NOTIFYICON_VERSION_4,
                              u""},
                      TipCase{"tip_version_4_with_showtip", NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP,
                              NOTIFYICON_VERSION_4, u"Vistrel"},
                      TipCase{"no_tip_flag", NIF_MESSAGE | NIF_ICON, 0, u""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotifyIconTest, ModifyChangesTheTooltipAndTheTipStopsAt127Units) {
  NOTIFYICONDATAW data = record();
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  data.uFlags = NIF_TIP;
  for (int i = 0; i < 128; ++i) data.szTip[i] = u'y';  // no terminator in the array at all
  ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
  // Of the 128 units in szTip the last is reserved for the terminator whatever it holds, so 127
  // are shown and reading must stop inside the array.
  EXPECT_EQ(tray_icons().at(0).tooltip, std::u16string(127, u'y'));
  Shell_NotifyIconW(NIM_DELETE, &data);
}

class NotifyIconOnDenseScreen : public NotifyIconTest {
 protected:
  // Set in the constructor because GoogleTest builds the fixture before calling SetUp, so the base
  // SetUp already finds this value.
  NotifyIconOnDenseScreen() { dpi = 192; }
};

TEST_F(NotifyIconOnDenseScreen, TheImageFollowsTheDisplaysDpi) {
  NOTIFYICONDATAW data = record();
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  // The 32-pixel icon of the add test scales with the display: 32 * 192 / 96 = 64.
  EXPECT_EQ(tray_icons().at(0).image_size, 64);
  data.uFlags = NIF_ICON;
  // NIF_ICON with a null handle takes the image away but keeps the icon: the entry is still
  // listed, with image size 0.
  data.hIcon = nullptr;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
  EXPECT_EQ(tray_icons().at(0).image_size, 0);
  Shell_NotifyIconW(NIM_DELETE, &data);
}

TEST_F(NotifyIconTest, AHostThatCannotShowIconsFailsTheAdd) {
  set_tray_unavailable();
  NOTIFYICONDATAW data = record();
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
  // A refused add must leave nothing registered, so there is nothing to delete.
  EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &data));
}

TEST_F(NotifyIconTest, DestroyingTheWindowRemovesItsIcons) {
  NOTIFYICONDATAW data = record();
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  DestroyWindow(owner);
  EXPECT_TRUE(tray_icons().empty());
}

using Callback = std::pair<LPARAM, WPARAM>;

struct EventCase {
  const char* name;
  UINT version;
  void (*inject)(HWND, UINT, POINT);
  std::vector<UINT> events;  // in order, each posted as the callback message
};

class CallbackEncoding : public NotifyIconTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(CallbackEncoding, PostsTheEventsEncodedForTheVersion) {
  const EventCase& c = GetParam();
  NOTIFYICONDATAW data = record(7);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  if (c.version) {
    ASSERT_TRUE(set_version(data, c.version));
  }
  auto log = record_messages(owner);
  // A negative x, as on a display left of the main one, shows whether coordinates stay signed: -5
  // is packed as 0xFFFB, which LOWORD would read as 65531 but GET_X_LPARAM turns back into -5.
  const POINT anchor{-5, 1070};
  c.inject(owner, 7, anchor);
  pump();
  std::vector<Callback> got;
  for (const LoggedMessage& m : log.of(callback)) {
    EXPECT_EQ(m.delivery, Delivery::posted);
    got.push_back({m.lParam, m.wParam});
  }
  std::vector<Callback> expected;
  for (UINT event : c.events) {
    // Version 4 puts the event in lParam's low word and the id in its high word, leaving wParam
    // for the point. Earlier versions use lParam for the event and wParam for the id, with no
    // point: WM_RBUTTONUP on icon 7 arrives as lParam 0x205 and wParam 7.
    if (c.version >= NOTIFYICON_VERSION_4)
      expected.push_back({MAKELPARAM(event, 7), MAKEWPARAM(anchor.x, anchor.y)});
    else
      expected.push_back({LPARAM(event), WPARAM(7)});
  }
  EXPECT_EQ(got, expected);
  if (c.version >= NOTIFYICON_VERSION_4 && !got.empty()) {
    EXPECT_EQ(GET_X_LPARAM(got[0].second), -5);
    EXPECT_EQ(GET_Y_LPARAM(got[0].second), 1070);
  }
  Shell_NotifyIconW(NIM_DELETE, &data);
}

// Version 4 follows the raw button messages with a summary event, NIN_SELECT after each left
// release and WM_CONTEXTMENU after the right one. The menu key has no button behind it, so it
// arrives as WM_CONTEXTMENU there and as WM_RBUTTONUP when no version is set.
INSTANTIATE_TEST_SUITE_P(
    Events, CallbackEncoding,
    ::testing::Values(
        EventCase{"v4_right_click", NOTIFYICON_VERSION_4, tray_right_click,
                  {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU}},
        EventCase{"v4_left_click", NOTIFYICON_VERSION_4, tray_left_click, {WM_LBUTTONDOWN, WM_LBUTTONUP, NIN_SELECT}},
        EventCase{"v4_double_click", NOTIFYICON_VERSION_4, tray_left_double_click,
                  {WM_LBUTTONDOWN, WM_LBUTTONUP, NIN_SELECT, WM_LBUTTONDBLCLK, WM_LBUTTONUP, NIN_SELECT}},
        EventCase{"v4_menu_key", NOTIFYICON_VERSION_4, tray_context_menu_key, {WM_CONTEXTMENU}},
        EventCase{"v4_key_select", NOTIFYICON_VERSION_4, tray_key_select, {NIN_KEYSELECT}},
        EventCase{"old_right_click", 0, tray_right_click, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
        EventCase{"old_left_click", 0, tray_left_click, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
        EventCase{"old_menu_key", 0, tray_context_menu_key, {WM_RBUTTONUP}},
        EventCase{"old_double_click", 0, tray_left_double_click,
                  {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}}),
    [](const auto& info) { return std::string(info.param.name); });

// The platform calls back with the pointer on the icon: while the callback is handled,
// GetCursorPos answers the point the host gave, which the version-4 callback also carries,
// whatever place the display last saw the pointer at; afterwards the display's answer is
// the pointer's again.
struct AnchorCase {
  const char* name;
  POINT anchor;
};

class PointerAtTheIcon : public NotifyIconTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(PointerAtTheIcon, GetCursorPosAnswersTheAnchorDuringTheCallback) {
  const POINT anchor = GetParam().anchor;
  // Differs from every anchor in the table, so a reading shows which source answered.
  const POINT stale{640, 480};
  NOTIFYICONDATAW data = record(3);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  ASSERT_TRUE(set_version(data, NOTIFYICON_VERSION_4));
  struct Seen {
    UINT event;
    POINT cursor;
    POINT carried;
  };
  std::vector<Seen> seen;
  user_test::set_handler([&](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    if (message == callback) {
      POINT p{-1, -1};
      EXPECT_TRUE(GetCursorPos(&p));
      seen.push_back({LOWORD(lparam), p, POINT{GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam)}});
      return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  });
  set_cursor_pos(stale);
  tray_right_click(owner, 3, anchor);
  pump();
  ASSERT_EQ(seen.size(), 3u);
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.event);
    EXPECT_EQ(s.cursor.x, anchor.x);
    EXPECT_EQ(s.cursor.y, anchor.y);
    EXPECT_EQ(s.carried.x, anchor.x);
    EXPECT_EQ(s.carried.y, anchor.y);
  }
  POINT after{};
  ASSERT_TRUE(GetCursorPos(&after));
  EXPECT_EQ(after.x, stale.x);
  EXPECT_EQ(after.y, stale.y);
  // The handler refers to locals of this test and must not outlive them.
  user_test::set_handler(nullptr);
  Shell_NotifyIconW(NIM_DELETE, &data);
}

INSTANTIATE_TEST_SUITE_P(Anchors, PointerAtTheIcon,
                         ::testing::Values(AnchorCase{"bottom_right_tray", {1900, 1070}},
                                           AnchorCase{"top_left_corner", {0, 0}},
                                           AnchorCase{"top_right_panel", {1919, 12}},
                                           AnchorCase{"left_of_the_screen", {-5, 1070}},
                                           AnchorCase{"middle", {960, 540}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotifyIconTest, APointerMoveDuringTheCallbackEndsThePointerAtTheIcon) {
  NOTIFYICONDATAW data = record(3);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  ASSERT_TRUE(set_version(data, NOTIFYICON_VERSION_4));
  ShowWindow(owner, SW_SHOW);
  pump();
  std::vector<POINT> cursors;
  user_test::set_handler([&](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    // Only the last of the three right-click callbacks is sampled, giving exactly two readings:
    // one at the anchor and one after the move.
    if (message == callback && LOWORD(lparam) == WM_CONTEXTMENU) {
      POINT p{};
      GetCursorPos(&p);
      cursors.push_back(p);
      move_to({200, 220});
      // A nested loop, like that of a menu opened from the handler, takes the move off the queue
      // while the callback is still running. From then on the pointer's own position (200, 220)
      // replaces the anchor (1900, 1070).
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      GetCursorPos(&p);
      cursors.push_back(p);
      return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  });
  tray_right_click(owner, 3, {1900, 1070});
  pump();
  ASSERT_EQ(cursors.size(), 2u);
  EXPECT_EQ(cursors[0].x, 1900);
  EXPECT_EQ(cursors[0].y, 1070);
  EXPECT_EQ(cursors[1].x, 200);
  EXPECT_EQ(cursors[1].y, 220);
  user_test::set_handler(nullptr);
  Shell_NotifyIconW(NIM_DELETE, &data);
}

TEST_F(NotifyIconTest, WithoutAMessageFlagNothingIsPosted) {
  // The record still carries a callback message number; without NIF_MESSAGE it must be ignored.
  NOTIFYICONDATAW data = record(1, NIF_ICON | NIF_TIP);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  auto log = record_messages(owner);
  tray_right_click(owner, 1);
  pump();
  EXPECT_TRUE(log.messages().empty());
  Shell_NotifyIconW(NIM_DELETE, &data);
}

TEST_F(NotifyIconTest, TheStockIconIsASharedImageWithVisiblePixels) {
  HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(LoadIconW(nullptr, IDI_APPLICATION), icon);
  // The stock icon belongs to the system, reached with a null instance, and isn't found in the
  // program's own module.
  EXPECT_EQ(LoadIconW(GetModuleHandleW(nullptr), IDI_APPLICATION), nullptr);
  EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), nullptr);
  // IDI_APPLICATION and IDC_ARROW are the same resource number in the Windows headers, 32512, so
  // the two loaders must keep icons and cursors apart.
  EXPECT_NE(reinterpret_cast<void*>(LoadCursorW(nullptr, IDC_ARROW)), reinterpret_cast<void*>(icon));
}

struct HostMenuRequestCase {
  UINT version;
  UINT event;     // in the callback's lParam (low word under version 4)
};

class HostMenuRequest : public NotifyIconTest, public testing::WithParamInterface<HostMenuRequestCase> {};

// A host that draws the menu asks for it as a right click does, once, in the icon's
// version; a window that answers with no menu has the request declined to the host.
TEST_P(HostMenuRequest, IsTheRightClickCallbackAndIsDeclinedWithoutAMenu) {
  set_tray_host_draws_menus(true);
  NOTIFYICONDATAW data = record(7);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  if (GetParam().version) {
    ASSERT_TRUE(set_version(data, GetParam().version));
  }
  const size_t ends = tray_host_menu_ends();
  auto log = record_messages(owner);
  tray_host_menu_request(owner, 7);
  pump();
  std::vector<LoggedMessage> calls = log.of(callback);
  ASSERT_EQ(calls.size(), 1u);
  if (GetParam().version == NOTIFYICON_VERSION_4) {
    EXPECT_EQ(LOWORD(calls[0].lParam), GetParam().event);
    EXPECT_EQ(HIWORD(calls[0].lParam), 7u);
  } else {
    EXPECT_EQ(calls[0].wParam, 7u);
    EXPECT_EQ(UINT(calls[0].lParam), GetParam().event);
  }
  // The window handles the callback without opening a menu, so the host must be told once that the
  // request is over, and no menu may remain for the icon.
  EXPECT_EQ(tray_host_menu_ends(), ends + 1);
  EXPECT_FALSE(tray_host_menu(owner, 7).has_value());
  EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
}

INSTANTIATE_TEST_SUITE_P(Versions, HostMenuRequest,
                         testing::Values(HostMenuRequestCase{0, WM_RBUTTONUP},
                                         HostMenuRequestCase{NOTIFYICON_VERSION, WM_RBUTTONUP},
                                         HostMenuRequestCase{NOTIFYICON_VERSION_4, WM_CONTEXTMENU}));

}  // namespace
