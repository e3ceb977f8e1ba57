/*
 * Runs a whole application against a simulated screen and checks how its main window starts,
 * converts clicks, hides, comes back and ends. A test opens a Session, builds a ProbeApp and
 * queues steps with then(); run_app then carries them out while the application runs. The steps
 * copy what they see into locals, and the expectations follow after the run, when the windows are
 * gone. Exit ends the run, so it is queued last. Session, application and locals must outlive
 * run_app, since the steps capture them by reference.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "framework/probe_app.h"
#include "support/framework_harness.h"

namespace framework_test {
namespace {

namespace t = win32::testing;

// Has to match the main window's own style, because the expected frame size is computed from it.
constexpr DWORD MAIN_STYLE = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Rounds toward zero: -113 / 2.0 is -56.5 and gives -56, where flooring would give -57.
int truncated_half(int value) { return static_cast<int>(std::trunc(value / 2.0)); }

// The client size is the expected one in device pixels, for a logical size of 500 by 650.
struct StartUpCase {
  int dpi;
  float scale;
  int client_width;
  int client_height;
};

class MainWindowStartUp : public testing::TestWithParam<StartUpCase> {};

TEST_P(MainWindowStartUp, ScalesTheClientAreaAndCentresTheWindow) {
  const StartUpCase& c = GetParam();
  Session session({.width = 1920, .height = 1080, .dpi = c.dpi});
  ProbeApp app;
  RECT client{};
  RECT frame{};
  bool visible = false;
  // The rectangles are read during the run, because the window no longer exists once run_app
  // returns.
  session.then([&] {
    GetClientRect(app.main(), &client);
    GetWindowRect(app.main(), &frame);
    visible = IsWindowVisible(app.main()) != FALSE;
  });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);

  // Exact comparison works here, as 1, 1.25, 1.5 and 1.75 have exact float values.
  EXPECT_EQ(app.scale(), c.scale);
  EXPECT_EQ(client.right, c.client_width);
  EXPECT_EQ(client.bottom, c.client_height);
  EXPECT_TRUE(visible);

  // AdjustWindowRect grows the client area by the caption and borders and moves left and top below
  // zero, so just the differences are used.
  RECT expected{0, 0, c.client_width, c.client_height};
  AdjustWindowRect(&expected, MAIN_STYLE, FALSE);
  const int width = expected.right - expected.left;
  const int height = expected.bottom - expected.top;
  EXPECT_EQ(frame.right - frame.left, width);
  EXPECT_EQ(frame.bottom - frame.top, height);
  // The window is centred by its outer frame, not its client area, on the full screen size.
  EXPECT_EQ(frame.left, truncated_half(1920 - width));
  EXPECT_EQ(frame.top, truncated_half(1080 - height));
}

// Scaled sizes are truncated: 650 * 1.25 = 812.5 gives 812, and 650 * 1.75 = 1137.5 gives 1137.
INSTANTIATE_TEST_SUITE_P(Dpi, MainWindowStartUp,
                         testing::Values(StartUpCase{96, 1.0f, 500, 650}, StartUpCase{120, 1.25f, 625, 812},
                                         StartUpCase{144, 1.5f, 750, 975}, StartUpCase{168, 1.75f, 875, 1137}),
                         [](const auto& info) { return "dpi" + std::to_string(info.param.dpi); });

// Only a DPI-aware process sees the screen's DPI in its frame metrics; an unaware one gets
// the 96-DPI frame, whatever the screen.
TEST(MainWindow, RunMakesTheProcessDpiAwareSoTheFrameScales) {
  // Answers the width of the left and right borders together. The client rectangle starts at 0, so
  // its right edge is its width. The session ends with the call, so the two measurements do not
  // share a screen.
  auto frame_extra = [](int dpi) {
    Session session({.width = 2560, .height = 1600, .dpi = dpi});
    ProbeApp app;
    RECT frame{};
    RECT client{};
    session.then([&] {
      GetWindowRect(app.main(), &frame);
      GetClientRect(app.main(), &client);
    });
    exit_through_tray_menu(session);
    EXPECT_EQ(run_app(session, app), 0);
    return (frame.right - frame.left) - client.right;
  };
  const int at_96 = frame_extra(96);
  const int at_192 = frame_extra(192);
  EXPECT_GT(at_96, 0);
  EXPECT_GT(at_192, at_96);
}

TEST(MainWindow, OnASmallScreenTheOffsetsGoNegativeAndTruncateTowardZero) {
  // Odd, negative differences tell truncation from flooring.
  Session session({.width = 401, .height = 300, .dpi = 96});
  ProbeApp app({.client_width = 500, .client_height = 650});
  RECT frame{};
  session.then([&] { GetWindowRect(app.main(), &frame); });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);

  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // The frame's width depends on the border metrics, so these checks make sure that the case still
  // tests what it is meant to. With an even difference, truncating and flooring would agree.
  ASSERT_LT(401 - width, 0);
  ASSERT_LT(300 - height, 0);
  ASSERT_NE((401 - width) % 2, 0) << "the case needs an odd difference";
  EXPECT_EQ(frame.left, truncated_half(401 - width));
  EXPECT_EQ(frame.top, truncated_half(300 - height));
}

TEST(MainWindow, CaptionClassAndUserDataAreTheApplications) {
  Session session;
  ProbeApp app({.class_name = u"Probe.Caption", .title = u"Caption text"});
  std::u16string caption;
  std::u16string window_class;
  LONG_PTR main_user_data = 0;
  LONG_PTR settings_user_data = 0;
  session
      .then([&] {
        caption = text_of(app.main());
        window_class = t::surface_of(app.main()).value().class_name;
        main_user_data = GetWindowLongPtrW(app.main(), GWLP_USERDATA);
        // Opening the menu and choosing from it are separate steps; the settings window's handle
        // is read one step later still, after the choice has been handled.
        tray_event(TrayEvent::right_click);
      })
      .then([&] { choose_menu_item(u"Settings"); })
      .then([&] { settings_user_data = GetWindowLongPtrW(app.settings(), GWLP_USERDATA); });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);
  // Both windows find their application through the creation parameter.
  const auto expected = reinterpret_cast<LONG_PTR>(static_cast<mockui::TrayApp*>(&app));
  EXPECT_EQ(main_user_data, expected);
  EXPECT_EQ(settings_user_data, expected);
  EXPECT_EQ(caption, u"Caption text");
  EXPECT_EQ(window_class, u"Probe.Caption");
  // The settings window's class name is derived from the main one by adding a suffix, so a changed
  // class name carries over.
  EXPECT_EQ(app.settings_class_name_field(), u"Probe.Caption.Settings");
}

// The device point is what the mouse message carries; the logical point is what onClick should
// receive.
struct ClickCase {
  int dpi;
  POINT device;
  POINT logical;
};

class MainWindowClick : public testing::TestWithParam<ClickCase> {};

TEST_P(MainWindowClick, ReachesOnClickInTruncatedLogicalPixels) {
  const ClickCase& c = GetParam();
  Session session({.dpi = c.dpi});
  ProbeApp app;
  session.then([&] { click(app.main(), c.device.x, c.device.y); });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);
  ASSERT_EQ(app.clicks.size(), 1u);
  EXPECT_EQ(app.clicks[0].x, c.logical.x);
  EXPECT_EQ(app.clicks[0].y, c.logical.y);
}

INSTANTIATE_TEST_SUITE_P(Conversion, MainWindowClick,
                         testing::Values(ClickCase{96, {37, 411}, {37, 411}}, ClickCase{120, {101, 101}, {80, 80}},
                                         ClickCase{144, {149, 76}, {99, 50}}, ClickCase{168, {874, 701}, {499, 400}}),
                         [](const auto& info) { return "dpi" + std::to_string(info.param.dpi); });

TEST(MainWindow, ReleaseCoordinatesAreSignedWords) {
  // A release outside the client area (the button pressed inside, the pointer dragged
  // out) carries negative words; -4 / 1.5 is -2.67, truncated to -2, not floored to -3.
  Session session({.dpi = 144});
  ProbeApp app;
  // MAKELPARAM keeps 16 bits of each coordinate, so -4 travels as 0xFFFC and would read as 65532
  // if taken as unsigned. The release alone is posted, and it is enough to count as a click.
  session.then([&] { PostMessageW(app.main(), WM_LBUTTONUP, 0, MAKELPARAM(-4, -7)); });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);
  ASSERT_EQ(app.clicks.size(), 1u);
  EXPECT_EQ(app.clicks[0].x, -2);
  EXPECT_EQ(app.clicks[0].y, -4);
}

// Clicks are counted on release, and a double click has two releases, so neither may be swallowed.
// Both report the same point.
TEST(MainWindow, ADoubleClickIsTwoClicks) {
  Session session;
  ProbeApp app;
  session.then([&] { double_click(app.main(), 60, 70); });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);
  ASSERT_EQ(app.clicks.size(), 2u);
  EXPECT_EQ(app.clicks[0].x, 60);
  EXPECT_EQ(app.clicks[1].y, 70);
}

enum class CloseBy { close_box, alt_f4 };

struct CloseCase {
  const char* name;
  CloseBy way;
};

class MainWindowClose : public testing::TestWithParam<CloseCase> {};

// Closing must hide the window without destroying it: IsWindow stays true and the tray icon
// remains as the way back. Open then has to show the window and also bring it to the foreground.
TEST_P(MainWindowClose, HidesAndOpenRestores) {
  Session session;
  ProbeApp app;
  bool hidden = false;
  bool alive = false;
  size_t icons_while_hidden = 0;
  bool shown_again = false;
  bool foreground = false;
  session
      .then([&] {
        if (GetParam().way == CloseBy::close_box) {
          t::close_box(app.main());
        } else {
          t::alt_f4();
        }
      })
      .then([&] {
        hidden = IsWindowVisible(app.main()) == FALSE;
        alive = IsWindow(app.main()) != FALSE;
        icons_while_hidden = t::tray_icons().size();
        tray_event(TrayEvent::right_click);
      })
      .then([&] { choose_menu_item(u"Open"); })
      .then([&] {
        shown_again = IsWindowVisible(app.main()) != FALSE;
        foreground = GetForegroundWindow() == app.main();
      });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(alive);
  EXPECT_EQ(icons_while_hidden, 1u);
  EXPECT_TRUE(shown_again);
  EXPECT_TRUE(foreground);
}

// The name becomes part of the test's name, where googletest does not accept spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Ways, MainWindowClose,
                         testing::Values(CloseCase{"CloseBox", CloseBy::close_box},
                                         CloseCase{"AltF4", CloseBy::alt_f4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MainWindow, MinimisingHidesAndOpenRestoresTheNormalWindow) {
  Session session;
  ProbeApp app;
  // The locals start out opposite to what is expected, so a step that never ran makes the test
  // fail.
  bool hidden = false;
  size_t icons_while_hidden = 0;
  bool shown_again = false;
  bool iconic_again = true;
  session.then([&] { t::minimize_by_wm(app.main()); })
      .then([&] {
        hidden = IsWindowVisible(app.main()) == FALSE;
        icons_while_hidden = t::tray_icons().size();
        tray_event(TrayEvent::right_click);
      })
      .then([&] { choose_menu_item(u"Open"); })
      .then([&] {
        shown_again = IsWindowVisible(app.main()) != FALSE;
        // Showing a minimised window is not enough, since it could come back visible but still
        // iconic; Open has to restore it too.
        iconic_again = IsIconic(app.main()) != FALSE;
      });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);
  EXPECT_TRUE(hidden);
  EXPECT_EQ(icons_while_hidden, 1u);
  EXPECT_TRUE(shown_again);
  EXPECT_FALSE(iconic_again);
}

TEST(MainWindow, StartedMinimisedOnlyTheIconRemains) {
  Session session;
  ProbeApp app;
  bool visible = true;
  size_t icons = 0;
  session.then([&] {
    visible = IsWindowVisible(app.main()) != FALSE;
    icons = t::tray_icons().size();
  });
  exit_through_tray_menu(session);
  // The show command passed at start-up asks for a minimised window, which the application turns
  // into a hidden one.
  EXPECT_EQ(run_app(session, app, SW_SHOWMINIMIZED), 0);
  EXPECT_FALSE(visible);
  EXPECT_EQ(icons, 1u);
}

TEST(MainWindow, ExitEndsRunWithZeroAfterRemovingTheIcon) {
  Session session;
  ProbeApp app;
  HWND main = nullptr;
  // The handle is kept from the run so that IsWindow can be asked about it afterwards.
  session.then([&] { main = app.main(); });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);
  EXPECT_TRUE(t::tray_icons().empty());
  // A null hWnd in the record goes with the removed icon.
  EXPECT_EQ(app.icon_record().hWnd, nullptr);
  EXPECT_FALSE(IsWindow(main));
  // The record keeps the rest of what it was added with.
  EXPECT_EQ(app.icon_record().uID, 1u);
}

struct CommandCase {
  const char* name;
  UINT id;
};

class MainWindowCommand : public testing::TestWithParam<CommandCase> {};

// The high word and lParam carry arbitrary values, so a handler that compared the whole wParam
// with the id would miss the command.
TEST_P(MainWindowCommand, ActsOnTheLowWordWhateverTheHighWord) {
  const UINT id = GetParam().id;
  Session session;
  ProbeApp app;
  bool visible = false;
  bool settings_shown = false;
  // The window is hidden first; otherwise its being visible later would not show that the command
  // did anything.
  session.then([&] { t::close_box(app.main()); })
      .then([&] { PostMessageW(app.main(), WM_COMMAND, MAKEWPARAM(id, 0xBEEF), 0x1234); });
  // Exit ends the run by itself, so no further steps may be queued behind it.
  if (id != mockui::ID_TRAY_EXIT) {
    session.then([&] {
      visible = IsWindowVisible(app.main()) != FALSE;
      // The settings window has no handle until it is created, so that is tested before asking
      // whether it is visible.
      settings_shown = app.settings() && IsWindowVisible(app.settings());
    });
    exit_through_tray_menu(session);
  }
  EXPECT_EQ(run_app(session, app), 0);
  if (id == mockui::ID_TRAY_EXIT) {
    EXPECT_TRUE(t::tray_icons().empty());
    return;
  }
  // Holds for Settings as well as Open: the settings command also brings the hidden main window
  // back.
  EXPECT_TRUE(visible);
  EXPECT_EQ(settings_shown, id == mockui::ID_TRAY_SETTINGS);
}

INSTANTIATE_TEST_SUITE_P(Ids, MainWindowCommand,
                         testing::Values(CommandCase{"Open", mockui::ID_TRAY_OPEN},
                                         CommandCase{"Settings", mockui::ID_TRAY_SETTINGS},
                                         CommandCase{"Exit", mockui::ID_TRAY_EXIT}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MainWindow, AnUnknownCommandChangesNothing) {
  Session session;
  ProbeApp app;
  bool hidden = false;
  size_t windows = 0;
  session.then([&] { t::close_box(app.main()); })
      .then([&] { PostMessageW(app.main(), WM_COMMAND, 1004, 0); })
      .then([&] {
        hidden = IsWindowVisible(app.main()) == FALSE;
        // The count includes hidden windows, so 1 is the main window itself, and a settings window
        // opened by mistake would make it 2.
        windows = top_level_windows().size();
      });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);
  EXPECT_TRUE(hidden);
  EXPECT_EQ(windows, 1u);
}

TEST(MainWindow, WithoutANotificationAreaTheWindowStillOpensAndExitStillEnds) {
  Session session;
  // Has to be set before the run, because the application adds its icon while starting.
  t::set_tray_unavailable();
  ProbeApp app;
  bool visible = false;
  size_t icons = 1;
  session
      .then([&] {
        visible = IsWindowVisible(app.main()) != FALSE;
        icons = t::tray_icons().size();
        // Without an icon there is no tray menu to choose from, so the exit command is posted
        // straight to the window.
        PostMessageW(app.main(), WM_COMMAND, mockui::ID_TRAY_EXIT, 0);
      });
  EXPECT_EQ(run_app(session, app), 0);
  EXPECT_TRUE(visible);
  EXPECT_EQ(icons, 0u);
  EXPECT_EQ(app.paints, 1);
}

// No steps are queued, not even an exit: with window creation refused, run must return 1 by itself
// and leave no icon, window or paint behind.
TEST(MainWindow, FailedCreationReturnsOneWithoutAnIcon) {
  Session session;
  session.refuse_windows(true);
  ProbeApp app;
  EXPECT_EQ(run_app(session, app), 1);
  EXPECT_EQ(app.main(), nullptr);
  EXPECT_TRUE(t::tray_icons().empty());
  EXPECT_TRUE(top_level_windows().empty());
  EXPECT_EQ(app.paints, 0);
}

}  // namespace
}  // namespace framework_test
