/*
 * Runs the program through scripted steps and checks its tray icon: how it is registered, which
 * events open the menu and where, and what a double click or the Settings item shows. Each test
 * queues steps on a Session, appends the exit through the tray menu, and only then calls run_app,
 * which must return 0. Steps copy what they observe into locals captured by reference, and the
 * expectations read those locals once the run is over. An event is sent in one step and its effect
 * read in a later one.
 */
#include <gtest/gtest.h>

#include "framework/probe_app.h"
#include "support/framework_harness.h"

namespace framework_test {
namespace {

namespace t = win32::testing;

TEST(TrayIcon, IsAddedOnceWithTheTitleShownAsTooltip) {
  Session session;
  ProbeApp app({.title = u"Probe title"});
  std::vector<t::TrayIconInfo> icons;
  // Copied while the program is running, because the icon is gone once it has exited.
  session.then([&] { icons = t::tray_icons(); });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);

  ASSERT_EQ(icons.size(), 1u);
  const t::TrayIconInfo& icon = icons[0];
  // Compared after run_app has returned, so this relies on the app still holding the main window's
  // handle value then.
  EXPECT_EQ(icon.hwnd, app.main());
  EXPECT_EQ(icon.id, 1u);
  EXPECT_EQ(icon.callback_message, 0x802Au);
  EXPECT_EQ(icon.version, static_cast<UINT>(NOTIFYICON_VERSION_4));
  EXPECT_EQ(icon.tooltip, u"Probe title");
  EXPECT_GT(icon.image_size, 0);

  const NOTIFYICONDATAW& record = app.icon_record();
  EXPECT_EQ(record.cbSize, sizeof(NOTIFYICONDATAW));
  // Under version 4 the shell shows the standard tooltip only when NIF_SHOWTIP is set along with
  // NIF_TIP.
  EXPECT_EQ(record.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP));
  // With a null instance LoadIconW returns a shared system icon, so loading it again gives the
  // same handle and nothing has to be destroyed.
  EXPECT_EQ(record.hIcon, LoadIconW(nullptr, IDI_APPLICATION));
  EXPECT_EQ(std::u16string(record.szTip), u"Probe title");
}

// szTip has room for 128 units including the terminating zero, which leaves 127 for the title; the
// window caption has no such limit.
TEST(TrayIcon, ALongTitleKeepsItsFirst127UnitsInTheTooltipAndAllOfItInTheCaption) {
  mockui::WideString long_title;
  // Neighbouring letters differ, so a copy that is shifted or cut one unit off would not match.
  // The last unit kept has index 126, and 126 % 26 = 22 makes it 'w'.
  for (int i = 0; i < 200; ++i) long_title.push_back(static_cast<WCHAR>(u'a' + i % 26));
  Session session;
  ProbeApp app({.title = long_title});
  std::vector<t::TrayIconInfo> icons;
  std::u16string caption;
  session.then([&] {
    icons = t::tray_icons();
    caption = text_of(app.main());
  });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);

  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].tooltip, long_title.substr(0, 127));
  EXPECT_EQ(caption, long_title);
}

struct TrayEventCase {
  const char* name;
  TrayEvent event;
  // How many of the event's callbacks ask for the menu; cases that leave it out get zero.
  size_t menu_requests = 0;
};

class TrayMenuEvent : public testing::TestWithParam<TrayEventCase> {};

// Under version 4 a right click reports WM_RBUTTONUP and then WM_CONTEXTMENU, and the menu
// key WM_CONTEXTMENU alone. Each such event asks for the menu; while one is open another
// cannot be, so the user sees one menu either way, and every request posts its WM_NULL.
// The menu opens at the cursor, which during the icon's callback is where the host says
// the icon is, whatever stale place the display last saw the pointer at.
TEST_P(TrayMenuEvent, OpensTheMenuOnceAtTheCursorOnTheIcon) {
  Session session;
  ProbeApp app;
  // Far from the icon in both directions, so a menu opened at the old pointer position fails the
  // frame checks below.
  const POINT stale_pointer{300, 300};
  const POINT icon{1500, 1050};
  std::optional<t::PopupMenuInfo> menu;
  bool foreground = false;
  int opened = 0;
  size_t nulls_before = 0;
  size_t nulls_after = 0;
  size_t menu_requests = 0;
  bool closed = false;
  session
      .then([&] {
        t::set_cursor_pos(stale_pointer);
        // A baseline, so that WM_NULL messages received before the event do not count.
        nulls_before = session.messages_received(app.main(), WM_NULL).size();
        tray_event(GetParam().event, icon);
      })
      .then([&] {
        menu = t::shown_popup_menu();
        foreground = t::foreground_window() == app.main();
        opened = session.menus_opened();
        // Ends the menu's tracking; the WM_NULL messages that follow are therefore counted in the
        // next step, not in this one.
        t::click_outside_menu();
      })
      .then([&] {
        nulls_after = session.messages_received(app.main(), WM_NULL).size();
        for (const t::LoggedMessage& m : session.messages_received(app.main(), mockui::WM_TRAYICON)) {
          // Version 4 callbacks carry the event in the low word of lParam, and each match adds
          // one. A right click gives WM_RBUTTONUP and WM_CONTEXTMENU, so 2, and WM_NULL must rise
          // by 2 as well, although only one menu opened.
          menu_requests += LOWORD(m.lParam) == WM_RBUTTONUP || LOWORD(m.lParam) == WM_CONTEXTMENU;
        }
        closed = !t::shown_popup_menu();
      });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);

  // Stops the test here if no menu was seen, since the lines below dereference it.
  ASSERT_TRUE(menu.has_value());
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(menu_requests, GetParam().menu_requests);
  EXPECT_EQ(nulls_after, nulls_before + menu_requests);
  EXPECT_EQ(menu->owner, app.main());
  EXPECT_TRUE(foreground);
  EXPECT_TRUE(closed);
  // The menu extends up and to the right of the icon: its bottom-left corner is at (1500, 1050).
  EXPECT_EQ(menu->frame.left, icon.x);
  EXPECT_EQ(menu->frame.bottom, icon.y);
  ASSERT_EQ(menu->items.size(), 4u);
  EXPECT_EQ(menu->items[0].text, u"Open");
  EXPECT_EQ(menu->items[0].id, mockui::ID_TRAY_OPEN);
  EXPECT_EQ(menu->items[1].text, u"Settings");
  EXPECT_EQ(menu->items[1].id, mockui::ID_TRAY_SETTINGS);
  EXPECT_TRUE(menu->items[2].separator);
  EXPECT_EQ(menu->items[3].text, u"Exit");
  EXPECT_EQ(menu->items[3].id, mockui::ID_TRAY_EXIT);
  for (const t::MenuItemInfo& item : menu->items) {
    EXPECT_FALSE(item.grayed);
    EXPECT_FALSE(item.checked);
  }
}

INSTANTIATE_TEST_SUITE_P(Events, TrayMenuEvent,
                         testing::Values(TrayEventCase{"RightClick", TrayEvent::right_click, 2},
                                         TrayEventCase{"ContextMenuKey", TrayEvent::context_menu_key, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Wherever the icon is, the menu opens at it and stays on the 1920 by 1080 screen: its
// bottom-left corner on the icon, or, where that would leave the screen, the corner on the
// other side of the point.
struct IconPlaceCase {
  const char* name;
  POINT icon;
  // True when the menu's right edge, not its left, is expected at the icon's x.
  bool opens_leftwards;
  // True when the menu's top edge, not its bottom, is expected at the icon's y.
  bool opens_downwards;
};

class TrayMenuAtTheIcon : public testing::TestWithParam<IconPlaceCase> {};

TEST_P(TrayMenuAtTheIcon, OpensAtTheIconAndStaysOnTheScreen) {
  const IconPlaceCase& c = GetParam();
  Session session;
  ProbeApp app;
  std::optional<t::PopupMenuInfo> menu;
  session
      .then([&] {
        // No case has its icon at y = 540, so a menu placed by this pointer position would not
        // line up with the icon.
        t::set_cursor_pos({960, 540});
        tray_event(TrayEvent::right_click, c.icon);
      })
      .then([&] {
        menu = t::shown_popup_menu();
        t::click_outside_menu();
      });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);
  ASSERT_TRUE(menu.has_value());
  // For TopRight, at (1904, 12), only 16 pixels remain to the right and 12 above, so the frame's
  // right must be 1904 and its top 12.
  EXPECT_EQ(c.opens_leftwards ? menu->frame.right : menu->frame.left, c.icon.x);
  EXPECT_EQ(c.opens_downwards ? menu->frame.top : menu->frame.bottom, c.icon.y);
  EXPECT_GE(menu->frame.left, 0);
  EXPECT_GE(menu->frame.top, 0);
  // The right and bottom of a RECT lie just outside it, so 1920 and 1080 themselves are still on
  // the screen.
  EXPECT_LE(menu->frame.right, 1920);
  EXPECT_LE(menu->frame.bottom, 1080);
}

INSTANTIATE_TEST_SUITE_P(Corners, TrayMenuAtTheIcon,
                         testing::Values(IconPlaceCase{"BottomRight", {1904, 1064}, true, false},
                                         IconPlaceCase{"TopRight", {1904, 12}, true, true},
                                         IconPlaceCase{"TopLeft", {12, 12}, false, true},
                                         IconPlaceCase{"BottomLeft", {12, 1064}, false, false},
                                         IconPlaceCase{"BottomMiddle", {960, 1064}, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrayIcon, ADoubleClickRestoresAndActivatesTheHiddenWindow) {
  Session session;
  ProbeApp app;
  bool visible = false;
  bool foreground = false;
  // Starts at a value the check rejects, so the test cannot pass if the step that reads it never
  // runs.
  int opened = -1;
  // The close box only hides the window here; the program keeps running, and the double click has
  // something to restore.
  session.then([&] { t::close_box(app.main()); })
      .then([&] { tray_event(TrayEvent::left_double_click); })
      .then([&] {
        visible = IsWindowVisible(app.main()) != FALSE;
        foreground = t::foreground_window() == app.main();
        opened = session.menus_opened();
      });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);
  EXPECT_TRUE(visible);
  EXPECT_TRUE(foreground);
  EXPECT_EQ(opened, 0);
}

class TrayIgnoredEvent : public testing::TestWithParam<TrayEventCase> {};

TEST_P(TrayIgnoredEvent, LeavesTheHiddenWindowHiddenAndOpensNoMenu) {
  Session session;
  ProbeApp app;
  // Starts as true, the failing value, for the case where the reading step never runs.
  bool visible = true;
  int opened = -1;
  session.then([&] { t::close_box(app.main()); })
      .then([&] { tray_event(GetParam().event, {40, 40}); })
      .then([&] {
        visible = IsWindowVisible(app.main()) != FALSE;
        opened = session.menus_opened();
      });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);
  EXPECT_FALSE(visible);
  EXPECT_EQ(opened, 0);
}

// Neither case sets menu_requests, and this test does not read it.
INSTANTIATE_TEST_SUITE_P(Events, TrayIgnoredEvent,
                         testing::Values(TrayEventCase{"SingleClick", TrayEvent::left_click},
                                         TrayEventCase{"KeyboardSelect", TrayEvent::key_select}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrayMenu, SettingsRestoresTheHiddenMainWindowBeforeShowingSettings) {
  Session session;
  ProbeApp app;
  bool main_visible = false;
  bool settings_visible = false;
  bool settings_foreground = false;
  session.then([&] { t::close_box(app.main()); })
      .then([&] { tray_event(TrayEvent::right_click); })
      .then([&] { choose_menu_item(u"Settings"); })
      .then([&] {
        main_visible = IsWindowVisible(app.main()) != FALSE;
        settings_visible = app.settings() && IsWindowVisible(app.settings());
        // The null test matters: without it, no foreground window and no settings window would
        // compare equal and count as success.
        settings_foreground = app.settings() && t::foreground_window() == app.settings();
      });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);
  EXPECT_EQ(app.settings_asked, 1);
  // Visibility read in the last step cannot tell which window came first, so the order rests on
  // this value from the moment settings were asked for.
  EXPECT_TRUE(app.main_visible_when_asked);
  EXPECT_TRUE(main_visible);
  EXPECT_TRUE(settings_visible);
  EXPECT_TRUE(settings_foreground);
}

}  // namespace
}  // namespace framework_test
