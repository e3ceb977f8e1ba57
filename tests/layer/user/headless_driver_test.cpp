// The headless driver's screen from the environment, and how it routes pointer input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver/headless/headless_driver.h"

namespace {

// Exercises HeadlessDriver directly, with no window layer above it. A table of cases sets
// W32_SCREEN and W32_DPI, builds a driver through from_environment and compares its size, its dpi
// and whatever it wrote to stderr. The pointer and wait tests attach a RecordingSink before any
// input is delivered, then read back what the driver passed to it. The last test needs no sink: it
// presents pixel buffers to a surface and asks for them again.
struct EnvCase {
  const char* name;
  const char* screen;  // null: unset
  // Null leaves W32_DPI unset, which differs from an empty string: the empty_dpi case sets it to
  // "" and expects a complaint.
  const char* dpi;
  int width;
  int height;
  int expected_dpi;
  const char* said;  // what stderr must hold, "" for nothing
};

class HeadlessFromEnvironment : public ::testing::TestWithParam<EnvCase> {
 protected:
  // The environment belongs to the whole process, so a value left set here would reach every later
  // test that calls from_environment.
  void TearDown() override {
    unsetenv("W32_SCREEN");
    unsetenv("W32_DPI");
  }
};

TEST_P(HeadlessFromEnvironment, ReadsTheScreenAndDpiOrKeepsTheDefaults) {
  const EnvCase& c = GetParam();
  // The 1 makes setenv replace an existing value, and the unset branch clears one inherited from
  // the shell that started the tests.
  if (c.screen) setenv("W32_SCREEN", c.screen, 1); else unsetenv("W32_SCREEN");
  if (c.dpi) setenv("W32_DPI", c.dpi, 1); else unsetenv("W32_DPI");
  ::testing::internal::CaptureStderr();
  std::unique_ptr<win32::HeadlessDriver> driver = win32::HeadlessDriver::from_environment();
  // Fetched before the first assertion: a failing ASSERT returns at once and would leave the
  // capture running, and gtest allows one stderr capture at a time.
  std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(driver, nullptr);
  // Silence needs an exact comparison, because find("") succeeds at position 0 of any text and
  // would hide an unexpected message.
  if (*c.said)
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
  else
    EXPECT_EQ(said, "");
  EXPECT_EQ(driver->primary_screen().width(), c.width);
  EXPECT_EQ(driver->primary_screen().height(), c.height);
  EXPECT_EQ(driver->dpi(), c.expected_dpi);
}

// Each variable falls back on its own: malformed_screen keeps 1920x1080 yet takes dpi 120, and
// absurd_dpi keeps 800x600 yet falls back to 96. The limits are inclusive, so 1, 32767, 24 and 960
// are accepted while 0, 32768 and 23 are refused. The whole value has to parse, so a tail, a sign
// or a fraction rejects it.
INSTANTIATE_TEST_SUITE_P(
    Values, HeadlessFromEnvironment,
    ::testing::Values(
        EnvCase{"defaults", nullptr, nullptr, 1920, 1080, 96, ""},
        EnvCase{"given", "1280x720", "144", 1280, 720, 144, ""},
        EnvCase{"limits", "1x32767", "960", 1, 32767, 960, ""},
        EnvCase{"lowest_dpi", "32767x1", "24", 32767, 1, 24, ""},
        EnvCase{"malformed_screen", "wide", "120", 1920, 1080, 120,
                "W32_SCREEN='wide' (expected WIDTHxHEIGHT, each 1 to 32767)"},
        EnvCase{"zero_screen", "0x600", nullptr, 1920, 1080, 96, "each 1 to 32767"},
        EnvCase{"screen_too_tall", "800x32768", nullptr, 1920, 1080, 96, "each 1 to 32767"},
        EnvCase{"screen_with_a_tail", "640x480junk", nullptr, 1920, 1080, 96, "W32_SCREEN='640x480junk'"},
        EnvCase{"screen_signed", "+640x480", nullptr, 1920, 1080, 96, "W32_SCREEN='+640x480'"},
        EnvCase{"screen_missing_height", "640x", nullptr, 1920, 1080, 96, "W32_SCREEN='640x'"},
        EnvCase{"absurd_dpi", "800x600", "5000", 800, 600, 96,
                "W32_DPI='5000' (expected a whole number from 24 to 960)"},
        EnvCase{"dpi_just_below", nullptr, "23", 1920, 1080, 96, "from 24 to 960"},
        EnvCase{"fractional_dpi", nullptr, "96.5", 1920, 1080, 96, "W32_DPI='96.5'"},
        EnvCase{"dpi_with_a_tail", nullptr, "120abc", 1920, 1080, 96, "W32_DPI='120abc'"},
        EnvCase{"empty_dpi", nullptr, "", 1920, 1080, 96, "W32_DPI=''"}),
    [](const auto& info) { return std::string(info.param.name); });

// Keeps button events in the order they arrive and notes the loss of the display; the other events
// are dropped.
class RecordingSink final : public win32::InputSink {
 public:
  struct Button {
    win32::SurfaceId surface;
    // Measured from the top left of the surface's client area, not of its frame, and it may be
    // negative or beyond the surface.
    win32::ScreenPoint local;
    bool pressed;
  };
  void input_button(win32::SurfaceId s, win32::ScreenPoint local, win32::ScreenPoint, win32::MouseButton, bool pressed,
                    uint32_t) override {
    buttons.push_back({s, local, pressed});
  }
  void input_motion(win32::SurfaceId, win32::ScreenPoint, win32::ScreenPoint, uint32_t) override {}
  void input_key(win32::SurfaceId, win32::Key, char32_t, bool, uint32_t) override {}
  void input_close_requested(win32::SurfaceId) override {}
  void input_minimized(win32::SurfaceId) override {}
  void input_restored(win32::SurfaceId) override {}
  void input_moved(win32::SurfaceId, win32::ScreenPoint) override {}
  void input_focus(win32::SurfaceId, bool) override {}
  void input_grab_lost(win32::SurfaceId) override {}
  void input_tray(win32::TrayIconId, win32::TrayInput, win32::ScreenPoint, uint32_t) override {}
  // The flag is raised and never lowered here, so a test that looks for a second report has to
  // clear it first.
  void input_display_lost(const std::string&) override { lost = true; }
  std::vector<Button> buttons;
  bool lost = false;
};

// Builds a 100 by 100 frame whose client area is inset by 5 at the sides and bottom and by 20 at
// the top. The unequal insets let a test tell which origin and which axis a coordinate was
// measured from: at left 300 the client area starts at x 305.
win32::SurfaceParams surface_at(int left, int top, win32::SurfaceKind kind = win32::SurfaceKind::top_level) {
  win32::SurfaceParams p;
  p.kind = kind;
  p.frame = {left, top, left + 100, top + 100};
  p.client = {left + 5, top + 20, left + 95, top + 95};
  return p;
}

TEST(HeadlessPointer, AHeldButtonKeepsGoingToTheSurfaceThatTookThePress) {
  win32::HeadlessDriver driver(800, 600, 96);
  RecordingSink sink;
  driver.set_input_sink(&sink);
  win32::SurfaceId a = driver.create_surface(surface_at(0, 0));
  win32::SurfaceId b = driver.create_surface(surface_at(300, 0));
  driver.show(a, win32::ShowState::normal, true);
  driver.show(b, win32::ShowState::normal, false);
  // The press lands on a, so the release at x 350 goes to a as well although b lies there, with
  // local x 350 - 5 = 345. The second press, at the same point, goes to b, which shows that the
  // release ended the hold.
  driver.deliver_button({50, 50}, win32::MouseButton::left, true);
  driver.deliver_button({350, 50}, win32::MouseButton::left, false);
  driver.deliver_button({350, 50}, win32::MouseButton::left, true);
  driver.deliver_button({700, 500}, win32::MouseButton::left, false);  // over no surface at all
  // An ASSERT, because the indexing below would run past the end of a shorter list.
  ASSERT_EQ(sink.buttons.size(), 4u);
  EXPECT_EQ(sink.buttons[0].surface, a);
  EXPECT_EQ(sink.buttons[1].surface, a);
  EXPECT_EQ(sink.buttons[1].local.x, 350 - 5);
  EXPECT_EQ(sink.buttons[2].surface, b);
  EXPECT_EQ(sink.buttons[3].surface, b);
  EXPECT_EQ(sink.buttons[3].local.y, 500 - 20);
}

TEST(HeadlessPointer, AShownPopupTakesEveryPressAndAPressOverNothingIsLost) {
  win32::HeadlessDriver driver(800, 600, 96);
  RecordingSink sink;
  driver.set_input_sink(&sink);
  // No surface exists yet, so neither the press nor its release has anyone to go to.
  driver.deliver_button({10, 10}, win32::MouseButton::left, true);
  driver.deliver_button({10, 10}, win32::MouseButton::left, false);
  EXPECT_TRUE(sink.buttons.empty());
  win32::SurfaceId popup = driver.create_surface(surface_at(200, 200, win32::SurfaceKind::popup_menu));
  driver.show(popup, win32::ShowState::normal, false);
  // The popup covers 200 to 300 on both axes, so this press is far outside it and still arrives,
  // with local x 10 - 205 = -195.
  driver.deliver_button({10, 10}, win32::MouseButton::right, true);
  ASSERT_EQ(sink.buttons.size(), 1u);
  EXPECT_EQ(sink.buttons[0].surface, popup);
  EXPECT_EQ(sink.buttons[0].local.x, 10 - 205);
}

TEST(HeadlessWait, WithoutAHookTheDisplayIsReportedGoneOnce) {
  win32::HeadlessDriver driver(800, 600, 96);
  RecordingSink sink;
  driver.set_input_sink(&sink);
  // With no hook to supply more input, waiting returns false at once instead of blocking, and the
  // sink is told that the display is gone.
  EXPECT_FALSE(driver.wait_events());
  EXPECT_TRUE(sink.lost);
  sink.lost = false;
  EXPECT_FALSE(driver.wait_events());
  EXPECT_FALSE(sink.lost);
}

// Chosen from the environment, the driver is a program's only screen: when its input runs
// out it says why the program ends, once. Made by a test, it stays quiet.
TEST(HeadlessWait, ADriverFromTheEnvironmentSaysOnceWhyTheProgramEnds) {
  unsetenv("W32_SCREEN");
  unsetenv("W32_DPI");
  for (bool from_environment : {true, false}) {
    // Both kinds of driver are made before the capture starts, so the captured text comes from the
    // waits alone.
    std::unique_ptr<win32::HeadlessDriver> driver = from_environment
                                                        ? win32::HeadlessDriver::from_environment()
                                                        : std::make_unique<win32::HeadlessDriver>(800, 600, 96);
    RecordingSink sink;
    driver->set_input_sink(&sink);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(driver->wait_events());
    // The second wait falls inside the same capture, so the exact comparison below fails if the
    // sentence is written twice.
    EXPECT_FALSE(driver->wait_events());
    std::string said = ::testing::internal::GetCapturedStderr();
    if (from_environment)
      EXPECT_EQ(said,
                "vistrel: the headless display has no more input, so the program ends (W32_DRIVER=headless is a "
                "virtual screen for tests that drive the program themselves; nothing can reach it from outside)\n");
    else
      EXPECT_EQ(said, "");
  }
}

}  // namespace

// The driver gives a surface's pixels back only when every one of them was presented at
// the size asked for; a surface that changed size holds the new size's pixels only once a
// present has covered it whole.
TEST(HeadlessPresented, GivesBackOnlyAWholeFrameOfTheSizeAsked) {
  win32::HeadlessDriver driver(800, 600, 96);
  win32::SurfaceParams params;
  // Frame and client area are the same rectangle, so the surface is exactly 4 by 3 pixels.
  params.frame = params.client = {0, 0, 4, 3};
  const win32::SurfaceId id = driver.create_surface(params);
  ASSERT_NE(id, 0u);
  EXPECT_FALSE(driver.holds_presented(id, 4, 3));

  std::vector<uint32_t> frame(12);
  // Every pixel gets its own value, 0xFF000000 to 0xFF00000B, so a shifted or swapped row cannot
  // pass unnoticed.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = 0xFF000000u | uint32_t(i);
  driver.present(id, {frame.data(), 4, 3, 16}, {0, 0, 4, 3});
  EXPECT_TRUE(driver.holds_presented(id, 4, 3));
  EXPECT_FALSE(driver.holds_presented(id, 5, 3));
  EXPECT_FALSE(driver.holds_presented(id + 1, 4, 3));
  // Into rows wider than the image: the padding is left alone.
  std::vector<uint32_t> back(15, 0xDEADBEEFu);
  // A row of 20 bytes is five pixels, four of image and one of padding, hence the 15 entries for
  // three rows.
  ASSERT_TRUE(driver.read_presented(id, back.data(), 4, 3, 20));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(back[size_t(y * 5 + x)], frame[size_t(y * 4 + x)]) << x << "," << y;
    EXPECT_EQ(back[size_t(y * 5 + 4)], 0xDEADBEEFu);
  }
  EXPECT_FALSE(driver.read_presented(id, back.data(), 4, 3, 8));  // rows too short

  std::vector<uint32_t> larger(24, 0xFF00FF00u);
  // The image is 6 by 4 but the presented rectangle covers just its left half, so the new size is
  // incomplete. The old 4 by 3 frame is gone too: reading it fails even with rows of 16 bytes,
  // which are long enough.
  driver.present(id, {larger.data(), 6, 4, 24}, {0, 0, 3, 4});
  EXPECT_FALSE(driver.holds_presented(id, 6, 4));
  EXPECT_FALSE(driver.read_presented(id, back.data(), 4, 3, 16));
  driver.present(id, {larger.data(), 6, 4, 24}, {0, 0, 6, 4});
  EXPECT_TRUE(driver.holds_presented(id, 6, 4));
}
