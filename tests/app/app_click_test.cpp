/*
 * Runs the application with scripted clicks and compares the state they leave with a table. A test
 * hands its steps to the session first, puts the exit through the tray menu last, and then calls
 * run_app, which creates the window those steps need. The fields are compared after the loop has
 * ended, while the application object is still alive. The first table covers edges and sequences
 * of clicks, the second the conversion from device pixels at higher DPI.
 */
#include <gtest/gtest.h>

#include "app/observed_app.h"
#include "support/framework_harness.h"

namespace app_test {
namespace {

using framework_test::Session;
namespace t = win32::testing;

// The texts are repeated here because the application keeps its own in an unnamed namespace; a
// change of wording there must be made here too.
constexpr const char16_t* INITIAL = u"Choose a mode and press the capture button.";
constexpr const char16_t* MODE_SELECTED = u"Mode selected. No screen content will be captured.";
constexpr const char16_t* CAPTURE_DISABLED = u"Demo only - screenshot capture is disabled.";

struct Click {
  int x;
  int y;
  // Real input cannot reach a point outside the client area, so such a release is posted
  // the way a release after a drag out of the window arrives.
  bool posted = false;
};

struct ClickCase {
  const char* name;
  std::vector<Click> clicks;
  int32_t mode;
  int32_t delay;
  int32_t format;
  const char16_t* status;
  // One entry for each click, in order: whether that click invalidated the window. The fields
  // before it describe only the final state.
  std::vector<bool> invalidated;
  bool settings_shown = false;
};

class ScreenshotToolClick : public testing::TestWithParam<ClickCase> {};

TEST_P(ScreenshotToolClick, ChangesTheStateAndRepaintsOnlyWhenItShould) {
  const ClickCase& c = GetParam();
  Session session;
  ObservedApp app;
  for (const Click& click : c.clicks) {
    // The application is captured by reference because main_window is still null while the steps
    // are being set up; the handle must be read when the step runs.
    session.then([&app, click] {
      if (click.posted) {
        // MAKELPARAM keeps the low 16 bits of each coordinate, so -1 travels as 0xFFFF and the
        // handler's cast to SHORT turns it back into -1.
        PostMessageW(app.main_window, WM_LBUTTONUP, 0, MAKELPARAM(click.x, click.y));
      } else {
        framework_test::click(app.main_window, click.x, click.y);
      }
    });
  }
  bool settings_shown = false;
  // Visibility has to be sampled before the exit step, since destroying the main window destroys
  // the settings window too. The handle stays null if settings were never opened, hence the first
  // test.
  session.then([&] { settings_shown = app.settings_window && IsWindowVisible(app.settings_window); });
  // Closing the window would only hide it and leave the loop running; the menu's Exit destroys it
  // and posts the quit code 0 expected below.
  framework_test::exit_through_tray_menu(session);
  EXPECT_EQ(framework_test::run_app(session, app), 0);

  EXPECT_EQ(app.selected_mode, c.mode);
  EXPECT_EQ(app.delay_index, c.delay);
  EXPECT_EQ(app.format_index, c.format);
  EXPECT_EQ(app.status_text, c.status);
  EXPECT_EQ(app.invalidated_after_click, c.invalidated);
  EXPECT_EQ(settings_shown, c.settings_shown);
}

// The points are logical pixels, which holds at a scale of 1. Edge cases come in pairs around left
// <= x < right: 178 misses the second card and 179 hits it. Four delay clicks give 1, 2, 0, 1, so
// the sequence proves the wrap and the step after it. Settings clicks expect false because they
// change no field that is painted.
INSTANTIATE_TEST_SUITE_P(
    Table, ScreenshotToolClick,
    testing::Values(
        ClickCase{"FirstCardTopLeftCorner", {{24, 111}}, 0, 0, 0, MODE_SELECTED, {true}},
        ClickCase{"FirstCardRightEdgeIsOutside", {{166, 120}}, 0, 0, 0, INITIAL, {false}},
        ClickCase{"GapBeforeSecondCard", {{178, 120}}, 0, 0, 0, INITIAL, {false}},
        ClickCase{"SecondCardLeftEdge", {{179, 120}}, 1, 0, 0, MODE_SELECTED, {true}},
        ClickCase{"ThirdCardLastPixel", {{475, 165}}, 2, 0, 0, MODE_SELECTED, {true}},
        ClickCase{"CardBottomEdgeIsOutside", {{100, 166}}, 0, 0, 0, INITIAL, {false}},
        ClickCase{"SelectedCardAgain", {{30, 120}, {30, 120}}, 0, 0, 0, MODE_SELECTED, {true, true}},
        ClickCase{"DelayTopLeftCorner", {{24, 211}}, 0, 1, 0, INITIAL, {true}},
        ClickCase{"DelayStepsAroundAndOnward",
                  {{100, 230}, {100, 230}, {100, 230}, {100, 230}},
                  0, 1, 0, INITIAL, {true, true, true, true}},
        ClickCase{"GapBetweenOptionCards", {{238, 230}, {250, 230}, {261, 230}}, 0, 0, 0, INITIAL,
                  {false, false, false}},
        ClickCase{"FormatLeftEdge", {{262, 230}}, 0, 0, 1, INITIAL, {true}},
        ClickCase{"FormatStepsAround", {{400, 262}, {400, 262}, {400, 262}}, 0, 0, 0, INITIAL, {true, true, true}},
        ClickCase{"CaptureButton", {{250, 300}}, 0, 0, 0, CAPTURE_DISABLED, {true}},
        ClickCase{"CaptureTwiceKeepsTheOtherFields",
                  {{400, 120}, {100, 230}, {250, 300}, {250, 300}},
                  2, 1, 0, CAPTURE_DISABLED, {true, true, true, true}},
        ClickCase{"ModeAfterCaptureSetsTheModeText", {{250, 300}, {200, 140}}, 1, 0, 0, MODE_SELECTED,
                  {true, true}},
        ClickCase{"BelowCaptureButton", {{250, 353}, {250, 400}}, 0, 0, 0, INITIAL, {false, false}},
        ClickCase{"SettingsButtonLastPixel", {{475, 57}}, 0, 0, 0, INITIAL, {false}, true},
        ClickCase{"SettingsButtonTwice", {{442, 24}, {460, 40}}, 0, 0, 0, INITIAL, {false, false}, true},
        ClickCase{"RightOfSettingsButton", {{476, 30}}, 0, 0, 0, INITIAL, {false}},
        ClickCase{"BelowSettingsButton", {{450, 58}}, 0, 0, 0, INITIAL, {false}},
        ClickCase{"HeaderAndLists", {{30, 30}, {250, 450}, {250, 600}}, 0, 0, 0, INITIAL, {false, false, false}},
        ClickCase{"NegativePoints", {{-1, 120, true}, {100, -5, true}, {-30, -30, true}}, 0, 0, 0, INITIAL,
                  {false, false, false}},
        // Every rectangle's right and bottom edges belong to what is beyond it.
        ClickCase{"DelayRightEdgeIsOutside", {{238, 211}}, 0, 0, 0, INITIAL, {false}},
        ClickCase{"DelayBottomEdgeIsOutside", {{24, 263}}, 0, 0, 0, INITIAL, {false}},
        ClickCase{"FormatLastPixel", {{475, 262}}, 0, 0, 1, INITIAL, {true}},
        ClickCase{"FormatRightEdgeIsOutside", {{476, 230}}, 0, 0, 0, INITIAL, {false}},
        ClickCase{"CaptureLastPixel", {{475, 352}}, 0, 0, 0, CAPTURE_DISABLED, {true}},
        ClickCase{"CaptureRightEdgeIsOutside", {{476, 300}}, 0, 0, 0, INITIAL, {false}},
        ClickCase{"SettingsBottomEdgeIsOutside", {{442, 58}}, 0, 0, 0, INITIAL, {false}},
        // Choices made in any order survive the ones that follow: a mode keeps the delay and
        // format chosen before it, and they keep it.
        ClickCase{"DelayThenModeKeepsTheDelay", {{100, 230}, {200, 140}}, 1, 1, 0, MODE_SELECTED, {true, true}},
        ClickCase{"FormatTwiceThenModeKeepsTheFormat", {{400, 262}, {400, 262}, {400, 120}}, 2, 0, 2, MODE_SELECTED,
                  {true, true, true}},
        ClickCase{"DelayFormatCaptureThenMode",
                  {{100, 230}, {400, 230}, {250, 300}, {30, 120}},
                  0, 1, 1, MODE_SELECTED, {true, true, true, true}},
        ClickCase{"ModeBetweenTwoDelays", {{100, 230}, {400, 120}, {100, 230}}, 2, 2, 0, MODE_SELECTED,
                  {true, true, true}},
        ClickCase{"SettingsBetweenChoicesChangesNothing",
                  {{400, 230}, {450, 40}, {200, 140}},
                  1, 0, 1, MODE_SELECTED, {true, false, true}, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct ScaledClickCase {
  const char* name;
  int dpi;
  POINT device;
  // Zero also stands for a miss, since the mode starts at 0. A point on the first card would not
  // fit this table: the status check takes 0 to mean the initial text.
  int32_t mode;
};

class ScreenshotToolScaledClick : public testing::TestWithParam<ScaledClickCase> {};

// The points are chosen so that rounding would fail. At 120 DPI the scale is 1.25: y 207 is 165.6,
// truncated to 165 and still on the card, where rounding would give 166 and miss. One pixel lower,
// 208 is 166.4 and lies outside.
TEST_P(ScreenshotToolScaledClick, DevicePointsAreTruncatedToLogicalOnesBeforeHitTesting) {
  const ScaledClickCase& c = GetParam();
  // At 144 DPI the client area alone is 975 pixels high, which this screen height can hold.
  Session session({.width = 1920, .height = 1200, .dpi = c.dpi});
  ObservedApp app;
  session.then([&] { framework_test::click(app.main_window, c.device.x, c.device.y); });
  framework_test::exit_through_tray_menu(session);
  EXPECT_EQ(framework_test::run_app(session, app), 0);
  EXPECT_EQ(app.selected_mode, c.mode);
  EXPECT_EQ(app.status_text, c.mode == 0 ? INITIAL : MODE_SELECTED);
}

// At 1.5, device x 268 is logical 178.67, still in the gap; 269 is 179.33, on the card.
INSTANTIATE_TEST_SUITE_P(Scales, ScreenshotToolScaledClick,
                         testing::Values(ScaledClickCase{"GapAt150", 144, {268, 180}, 0},
                                         ScaledClickCase{"SecondCardAt150", 144, {269, 180}, 1},
                                         ScaledClickCase{"ThirdCardLastPixelAt125", 120, {594, 207}, 2},
                                         ScaledClickCase{"PastThirdCardAt125", 120, {594, 208}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app_test
