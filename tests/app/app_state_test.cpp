/*
 * Checks the state of application objects that are constructed but never run: their identity,
 * layout, labels and initial selection, and the list of settings options. No window is created, so
 * the handles are expected to be null and the scale to be 1.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/observed_app.h"
#include "support/framework_harness.h"

namespace app_test {
namespace {

using framework_test::Session;

// Compares edge by edge so that a failure names the side that is off.
void expect_rect(const mockui::LogicalRect& r, int left, int top, int right, int bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

TEST(ScreenshotToolAppState, AFreshObjectHasTheDemoIdentityLayoutAndInitialState) {
  Session session;
  ObservedApp app;

  EXPECT_EQ(app.class_name, u"Brivane.ScreenshotTool");
  EXPECT_EQ(app.title, u"Vistrel");
  EXPECT_EQ(app.client_width, 500);
  EXPECT_EQ(app.client_height, 650);
  EXPECT_EQ(app.instance, nullptr);
  EXPECT_EQ(app.main_window, nullptr);
  EXPECT_EQ(app.settings_window, nullptr);
  EXPECT_TRUE(app.settings_class_name.empty());
  EXPECT_EQ(app.dpi_scale, 1.0f);
  NOTIFYICONDATAW zero;
  // memset clears the padding as well, which memcmp also compares, so the app's structure has to
  // be zero in every byte to match.
  std::memset(&zero, 0, sizeof(zero));
  EXPECT_EQ(std::memcmp(&app.tray_icon, &zero, sizeof(zero)), 0);

  // These are logical units at 96 DPI. The render tests repeat the same rectangles and choose
  // click points inside them, so a change of layout has to be made in both places.
  expect_rect(app.settings_button_rect, 442, 24, 476, 58);
  expect_rect(app.mode_card_rects[0], 24, 111, 166, 166);
  expect_rect(app.mode_card_rects[1], 179, 111, 321, 166);
  expect_rect(app.mode_card_rects[2], 334, 111, 476, 166);
  expect_rect(app.delay_card_rect, 24, 211, 238, 263);
  expect_rect(app.format_card_rect, 262, 211, 476, 263);
  expect_rect(app.capture_button_rect, 24, 291, 476, 353);

  EXPECT_EQ(app.selected_mode, 0);
  EXPECT_EQ(app.delay_index, 0);
  EXPECT_EQ(app.format_index, 0);
  EXPECT_EQ(app.status_text, u"Choose a mode and press the capture button.");
  // Building a u16string makes this a comparison of characters, whatever the label's own type
  // would compare.
  EXPECT_EQ(std::u16string(app.delay_labels[0]), u"No delay");
  EXPECT_EQ(std::u16string(app.delay_labels[1]), u"3 seconds");
  EXPECT_EQ(std::u16string(app.delay_labels[2]), u"5 seconds");
  EXPECT_EQ(std::u16string(app.format_labels[0]), u"PNG");
  EXPECT_EQ(std::u16string(app.format_labels[1]), u"JPG");
  EXPECT_EQ(std::u16string(app.format_labels[2]), u"WEBP");
}

TEST(ScreenshotToolAppState, TwoObjectsShareTheStaticLabelTexts) {
  ObservedApp first;
  ObservedApp second;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(first.delay_labels[i], second.delay_labels[i]);
    EXPECT_EQ(first.format_labels[i], second.format_labels[i]);
  }
}

TEST(ScreenshotToolAppState, SettingsOptionsAreTheThreeLabelsOnEveryCall) {
  ObservedApp app;
  const mockui::WideStringList expected = {u"Show Vistrel in the notification area", u"Copy mock result to clipboard",
                                           u"Play a capture sound"};
  mockui::WideStringList first = app.settings_options();
  EXPECT_EQ(first, expected);
  // Overwriting an entry of the returned list, and then changing the object's mode and status,
  // must not affect the next call. Callers can therefore modify their list freely, and the options
  // do not depend on the current state.
  first[0] = u"changed by its owner";
  app.selected_mode = 2;
  app.status_text = u"another state";
  EXPECT_EQ(app.settings_options(), expected);
}

}  // namespace
}  // namespace app_test
