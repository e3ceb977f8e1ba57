/*
 * Starts the application in a harness session, at several DPIs and through its settings button,
 * and checks the windows and tray icon that result. The queued steps copy what they observe into
 * locals while the program is running, because the windows have to be inspected before the exit
 * step ends it. The assertions follow once run_app has returned.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/observed_app.h"
#include "support/framework_harness.h"

namespace app_test {
namespace {

using framework_test::Session;
namespace t = win32::testing;

// The client size is the logical 500 by 650 times the scale, truncated: at 1.75 the height of
// 1137.5 becomes 1137.
struct StartUpCase {
  int dpi;
  float scale;
  int client_width;
  int client_height;
};

class ScreenshotToolStartUp : public testing::TestWithParam<StartUpCase> {};

TEST_P(ScreenshotToolStartUp, OpensTheCentredVistrelWindowAndItsIcon) {
  const StartUpCase& c = GetParam();
  Session session({.width = 1920, .height = 1080, .dpi = c.dpi});
  ObservedApp app;
  std::optional<t::SurfaceInfo> surface;
  RECT client{};
  std::vector<t::TrayIconInfo> icons;
  session.then([&] {
    surface = t::surface_of(app.main_window);
    GetClientRect(app.main_window, &client);
    icons = t::tray_icons();
  });
  framework_test::exit_through_tray_menu(session);
  EXPECT_EQ(framework_test::run_app(session, app), 0);

  EXPECT_EQ(app.dpi_scale, c.scale);
  EXPECT_EQ(client.right, c.client_width);
  EXPECT_EQ(client.bottom, c.client_height);
  ASSERT_TRUE(surface.has_value());
  EXPECT_EQ(surface->class_name, u"Brivane.ScreenshotTool");
  EXPECT_EQ(surface->title, u"Vistrel");
  EXPECT_TRUE(surface->shown);
  const int width = surface->frame.right - surface->frame.left;
  const int height = surface->frame.bottom - surface->frame.top;
  // Centring concerns the whole frame, not the client area. trunc rounds towards zero, which
  // matters once the difference is negative: -57 / 2 gives -28, where floor would give -29.
  EXPECT_EQ(surface->frame.left, static_cast<int>(std::trunc((1920 - width) / 2.0)));
  // At 168 DPI the window is taller than the screen and its top lies above it.
  EXPECT_EQ(surface->frame.top, static_cast<int>(std::trunc((1080 - height) / 2.0)));
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].tooltip, u"Vistrel");
}

INSTANTIATE_TEST_SUITE_P(Dpi, ScreenshotToolStartUp,
                         testing::Values(StartUpCase{96, 1.0f, 500, 650}, StartUpCase{120, 1.25f, 625, 812},
                                         StartUpCase{144, 1.5f, 750, 975}, StartUpCase{168, 1.75f, 875, 1137}),
                         [](const auto& info) { return "dpi" + std::to_string(info.param.dpi); });

TEST(ScreenshotToolSettings, TheHeaderButtonOpensTheVistrelSettingsOnceWithoutRepainting) {
  Session session;
  ObservedApp app;
  HWND first = nullptr;
  std::optional<t::SurfaceInfo> surface;
  std::vector<std::u16string> labels;
  // Starts at -1, which is no check state, so a step that never ran cannot pass for an answer.
  LRESULT first_check = -1;
  session
      .then([&] { framework_test::click(app.main_window, 460, 40); })
      .then([&] {
        first = app.settings_window;
        // Closing the settings between two clicks on the header button, which spans 442 to 476 and
        // 24 to 58, shows whether the second click brings back the same window.
        t::close_box(app.settings_window);
      })
      .then([&] { framework_test::click(app.main_window, 460, 40); })
      .then([&] {
        surface = t::surface_of(app.settings_window);
        for (int i = 0; i < 3; ++i) {
          // The check boxes have consecutive IDs from the base upwards, in the order of the
          // expected labels.
          HWND check_box = GetDlgItem(app.settings_window, mockui::ID_SETTINGS_OPTION_BASE + i);
          labels.push_back(framework_test::text_of(check_box));
        }
        first_check = SendMessageW(GetDlgItem(app.settings_window, mockui::ID_SETTINGS_OPTION_BASE), BM_GETCHECK, 0, 0);
      });
  framework_test::exit_through_tray_menu(session);
  EXPECT_EQ(framework_test::run_app(session, app), 0);

  EXPECT_EQ(app.settings_window, first);
  // There is one entry for each click on the header button, and false means that opening the
  // settings did not invalidate the main window.
  EXPECT_EQ(app.invalidated_after_click, (std::vector<bool>{false, false}));
  ASSERT_TRUE(surface.has_value());
  EXPECT_TRUE(surface->shown);
  EXPECT_EQ(surface->class_name, u"Brivane.ScreenshotTool.Settings");
  EXPECT_EQ(surface->title, u"Vistrel Settings");
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"Show Vistrel in the notification area",
                                                 u"Copy mock result to clipboard", u"Play a capture sound"}));
  EXPECT_EQ(first_check, BST_CHECKED);
}

}  // namespace
}  // namespace app_test
