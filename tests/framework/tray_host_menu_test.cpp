// The tray menu on a host that draws it: the program's own menu, built and tracked as ever,
// reaches the host as items, and the host's answer comes back as the menu's WM_COMMAND.
#include <gtest/gtest.h>

#include "framework/probe_app.h"
#include "support/framework_harness.h"

namespace framework_test {
namespace {

namespace t = win32::testing;

void host_request() {
  const std::vector<t::TrayIconInfo> icons = t::tray_icons();
  ASSERT_EQ(icons.size(), 1u);
  t::tray_host_menu_request(icons[0].hwnd, icons[0].id);
}

void host_close(int index) {
  const std::vector<t::TrayIconInfo> icons = t::tray_icons();
  ASSERT_EQ(icons.size(), 1u);
  t::tray_host_menu_close(icons[0].hwnd, icons[0].id, index);
}

std::optional<std::vector<t::MenuItemInfo>> host_menu(HWND main) { return t::tray_host_menu(main, 1); }

enum class After { nothing, main_shown, settings_shown, exited };

struct HostChoiceCase {
  const char* name;
  int index;  // into the items handed to the host; -1 closes without a choice
  After after;
};

class HostMenuChoice : public testing::TestWithParam<HostChoiceCase> {};

TEST_P(HostMenuChoice, ReachesTheProgramAsTheMenuCommand) {
  Session session;
  ProbeApp app;
  std::optional<std::vector<t::MenuItemInfo>> given;
  bool layer_popup_shown = true;
  size_t commands = 0;
  bool main_visible = false;
  bool settings_visible = false;
  bool icon_left = false;
  session.then([&] {
        t::set_tray_host_draws_menus(true);
        t::close_box(app.main());
      })
      .then([&] { host_request(); })
      .then([&] {
        given = host_menu(app.main());
        layer_popup_shown = t::shown_popup_menu().has_value();
        host_close(GetParam().index);
      });
  // "Exit" ends the program on its command: no step runs after it.
  if (GetParam().after != After::exited) {
    session.then([&] {
      commands = session.messages_received(app.main(), WM_COMMAND).size();
      main_visible = IsWindowVisible(app.main()) != FALSE;
      settings_visible = app.settings() && IsWindowVisible(app.settings());
      icon_left = !host_menu(app.main()).has_value();
    });
    exit_through_tray_menu(session);
  }
  EXPECT_EQ(run_app(session, app), 0);

  ASSERT_TRUE(given.has_value());
  ASSERT_EQ(given->size(), 4u);
  EXPECT_EQ((*given)[0].text, u"Open");
  EXPECT_EQ((*given)[1].text, u"Settings");
  EXPECT_TRUE((*given)[2].separator);
  EXPECT_EQ((*given)[3].text, u"Exit");
  for (const t::MenuItemInfo& item : *given) {
    EXPECT_FALSE(item.grayed);
    EXPECT_FALSE(item.checked);
  }
  EXPECT_FALSE(layer_popup_shown);
  switch (GetParam().after) {
    case After::nothing:
      EXPECT_EQ(commands, 0u);
      EXPECT_FALSE(main_visible);
      break;
    case After::main_shown:
      EXPECT_EQ(commands, 1u);
      EXPECT_TRUE(main_visible);
      EXPECT_FALSE(settings_visible);
      break;
    case After::settings_shown:
      EXPECT_TRUE(main_visible);
      EXPECT_TRUE(settings_visible);
      break;
    case After::exited:
      EXPECT_TRUE(t::tray_icons().empty());
      break;
  }
  if (GetParam().after != After::exited) {
    EXPECT_TRUE(icon_left);
  }
}

INSTANTIATE_TEST_SUITE_P(Choices, HostMenuChoice,
                         testing::Values(HostChoiceCase{"Open", 0, After::main_shown},
                                         HostChoiceCase{"Settings", 1, After::settings_shown},
                                         HostChoiceCase{"Exit", 3, After::exited},
                                         HostChoiceCase{"ClosedWithoutChoice", -1, After::nothing},
                                         HostChoiceCase{"Separator", 2, After::nothing},
                                         HostChoiceCase{"PastTheEnd", 4, After::nothing}),
                         [](const auto& info) { return std::string(info.param.name); });

// The request is a right click as far as the program can tell, and the menu it shows in
// answer is tracked as ever: entered and left, with its WM_NULL after.
TEST(HostMenu, IsTrackedLikeThePopupTheProgramAskedFor) {
  Session session;
  ProbeApp app;
  std::vector<t::LoggedMessage> callbacks;
  size_t entered = 0;
  size_t exited_during = 1;
  size_t exited_after = 0;
  size_t nulls = 0;
  session.then([&] { t::set_tray_host_draws_menus(true); })
      .then([&] { host_request(); })
      .then([&] {
        callbacks = session.messages_received(app.main(), mockui::WM_TRAYICON);
        entered = session.messages_received(app.main(), WM_ENTERMENULOOP).size();
        exited_during = session.messages_received(app.main(), WM_EXITMENULOOP).size();
        host_close(-1);
      })
      .then([&] {
        exited_after = session.messages_received(app.main(), WM_EXITMENULOOP).size();
        nulls = session.messages_received(app.main(), WM_NULL).size();
      });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);
  ASSERT_EQ(callbacks.size(), 1u);
  EXPECT_EQ(LOWORD(callbacks[0].lParam), WM_CONTEXTMENU);
  EXPECT_EQ(HIWORD(callbacks[0].lParam), 1u);
  EXPECT_EQ(entered, 1u);
  EXPECT_EQ(exited_during, 0u);
  EXPECT_EQ(exited_after, 1u);
  EXPECT_EQ(nulls, 1u);
}

// Without a request the program's menu is the layer's own popup, host or not; and a host
// that cannot take the menu it asked for gets the layer's popup too.
TEST(HostMenu, ARightClickOrAHostThatDrawsNoMenusGetsTheLayersPopup) {
  for (bool host_draws : {true, false}) {
    Session session;
    ProbeApp app;
    bool popup = false;
    bool handed = true;
    session.then([&] { t::set_tray_host_draws_menus(host_draws); })
        .then([&] {
          if (host_draws)
            tray_event(TrayEvent::context_menu_key);
          else
            host_request();
        })
        .then([&] {
          popup = t::shown_popup_menu().has_value();
          handed = host_menu(app.main()).has_value();
          t::click_outside_menu();
        });
    exit_through_tray_menu(session);
    EXPECT_EQ(run_app(session, app), 0);
    EXPECT_TRUE(popup) << "host draws menus: " << host_draws;
    EXPECT_FALSE(handed) << "host draws menus: " << host_draws;
  }
}

// Some hosts send "closed" and then "clicked" for one choice: the request that the click
// brings arrives while the closed menu's loop is still returning, and its menu opens.
TEST(HostMenu, ARequestRightAfterTheMenuClosedOpensTheNextMenu) {
  Session session;
  ProbeApp app;
  std::optional<std::vector<t::MenuItemInfo>> second;
  session.then([&] { t::set_tray_host_draws_menus(true); })
      .then([&] { host_request(); })
      .then([&] {
        host_close(-1);
        host_request();
      })
      .then([&] {
        second = host_menu(app.main());
        host_close(3);
      });
  EXPECT_EQ(run_app(session, app), 0);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->size(), 4u);
}

// The host's menu ends when the program does: "Exit" from the keyboard's menu key, say,
// while the host's menu is still open. The driver is told, and nothing reaches the menu.
TEST(HostMenu, IsGivenUpWhenTheOwnerGoesAway) {
  Session session;
  ProbeApp app;
  size_t ends_before = 0;
  session.then([&] { t::set_tray_host_draws_menus(true); })
      .then([&] { host_request(); })
      .then([&] {
        ends_before = t::tray_host_menu_ends();
        DestroyWindow(app.main());
      });
  EXPECT_EQ(run_app(session, app), 0);
  EXPECT_EQ(t::tray_host_menu_ends(), ends_before + 1);
}

}  // namespace
}  // namespace framework_test
