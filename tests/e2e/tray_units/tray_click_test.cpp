/*
 * Feeds timed, placed button presses to a TrayClickTracker and checks which tray input each one
 * yields. The tracker remembers earlier presses, so the order within a case matters and each case
 * starts with a new tracker. A left press is a double click only if it follows another closely
 * enough in time and place. Releases map straight to their button, and the time limit can be
 * changed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "driver/x11/tray_click.h"

namespace win32 {
namespace {

struct Press {
  MouseButton button;
  ScreenPoint at;
  uint32_t time_ms;
  std::optional<TrayInput> expected;
};

struct ClickCase {
  const char* name;
  std::vector<Press> presses;
};

class TrayClickTest : public testing::TestWithParam<ClickCase> {};

TEST_P(TrayClickTest, PressesMeanWhatThePlatformMeans) {
  TrayClickTracker tracker;
  for (size_t i = 0; i < GetParam().presses.size(); ++i) {
    const Press& p = GetParam().presses[i];
    EXPECT_EQ(tracker.press(p.button, p.at, p.time_ms), p.expected) << "press " << i;
  }
}

constexpr auto L = MouseButton::left;
constexpr auto R = MouseButton::right;
constexpr auto M = MouseButton::middle;
constexpr auto down = TrayInput::left_down;
constexpr auto dbl = TrayInput::left_double;

// The default limit is 400 ms inclusive: 1400 - 1000 passes, 1401 - 1000 does not. Two pixels off
// on either axis still counts, three does not. A double click uses up the first press, so a third
// starts a new pair. Across the 32-bit wrap, 0x50 - 0xFFFFFF00 is 0x150 unsigned, or 336 ms, still
// in time.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrayClickTest,
    testing::Values(
        ClickCase{"second_press_in_time_is_a_double_click", {{L, {10, 10}, 1000, down}, {L, {10, 10}, 1400, dbl}}},
        ClickCase{"second_press_too_late_starts_afresh", {{L, {10, 10}, 1000, down}, {L, {10, 10}, 1401, down}}},
        ClickCase{"second_press_too_far_starts_afresh", {{L, {10, 10}, 1000, down}, {L, {13, 10}, 1100, down}}},
        ClickCase{"second_press_a_little_off_still_counts", {{L, {10, 10}, 1000, down}, {L, {12, 8}, 1100, dbl}}},
        ClickCase{"third_press_is_not_another_double",
                  {{L, {5, 5}, 100, down}, {L, {5, 5}, 200, dbl}, {L, {5, 5}, 300, down}, {L, {5, 5}, 400, dbl}}},
        ClickCase{"server_time_wrapping_around", {{L, {1, 1}, 0xFFFFFF00u, down}, {L, {1, 1}, 0x50, dbl}}},
        ClickCase{"right_press_between_breaks_the_double",
                  {{L, {1, 1}, 100, down}, {R, {1, 1}, 150, TrayInput::right_down}, {L, {1, 1}, 200, down}}},
        ClickCase{"middle_button_means_nothing", {{M, {1, 1}, 100, std::nullopt}}}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST(TrayClickRelease, ReleasesMapToTheirButtons) {
  const TrayClickTracker tracker;
  EXPECT_EQ(tracker.release(MouseButton::left), TrayInput::left_up);
  EXPECT_EQ(tracker.release(MouseButton::right), TrayInput::right_up);
  EXPECT_EQ(tracker.release(MouseButton::middle), std::nullopt);
}

}  // namespace
}  // namespace win32

namespace win32 {
namespace {

// The press at 1250 comes 250 ms after the first, too late for 200, but becomes the new first
// press; 1450 is exactly 200 ms after it and completes the double.
TEST(TrayClickTime, FollowsTheDesktopSetting) {
  TrayClickTracker tracker;
  tracker.set_double_click_ms(200);
  EXPECT_EQ(tracker.press(MouseButton::left, {1, 1}, 1000), TrayInput::left_down);
  EXPECT_EQ(tracker.press(MouseButton::left, {1, 1}, 1250), TrayInput::left_down);
  EXPECT_EQ(tracker.press(MouseButton::left, {1, 1}, 1450), TrayInput::left_double);
}

}  // namespace
}  // namespace win32
