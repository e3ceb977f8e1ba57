// The Wayland driver against sway on the headless backend (the runner starts it at the
// scale in E2E_SCALE): what the compositor makes of the toplevels, where pointer input
// lands in the layer's pixels, the frame the driver draws itself and its buttons, what is
// refused, and the compositor going away. A virtual pointer of the test's own moves and
// clicks.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "driver/wayland/wayland_driver.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace win32 {
namespace {

int env_int(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::atoi(v) : 0;
}

const int scale = std::max(1, env_int("E2E_SCALE"));

struct Recorded {
  enum Kind { button, motion, close, minimized, focus, display_lost, other };
  Kind kind = other;
  SurfaceId surface = 0;
  ScreenPoint local{}, screen{};
  bool pressed = false;
};

class RecordingSink final : public InputSink {
 public:
  void input_button(SurfaceId s, ScreenPoint local, ScreenPoint screen, MouseButton, bool pressed,
                    uint32_t) override {
    events.push_back({Recorded::button, s, local, screen, pressed});
  }
  void input_motion(SurfaceId s, ScreenPoint local, ScreenPoint screen, uint32_t) override {
    events.push_back({Recorded::motion, s, local, screen, false});
  }
  void input_key(SurfaceId s, Key, char32_t, bool, uint32_t) override { events.push_back({Recorded::other, s}); }
  void input_close_requested(SurfaceId s) override { events.push_back({Recorded::close, s}); }
  void input_minimized(SurfaceId s) override { events.push_back({Recorded::minimized, s}); }
  void input_restored(SurfaceId s) override { events.push_back({Recorded::other, s}); }
  void input_moved(SurfaceId s, ScreenPoint) override { events.push_back({Recorded::other, s}); }
  void input_focus(SurfaceId s, bool focused) override { events.push_back({Recorded::focus, s, {}, {}, focused}); }
  void input_grab_lost(SurfaceId s) override { events.push_back({Recorded::other, s}); }
  void input_tray(TrayIconId, TrayInput, ScreenPoint, uint32_t) override {}
  void input_display_lost(const std::string&) override { events.push_back({Recorded::display_lost}); }

  const Recorded* find(Recorded::Kind kind) const {
    for (const Recorded& r : events)
      if (r.kind == kind) return &r;
    return nullptr;
  }
  int count(Recorded::Kind kind) const {
    int n = 0;
    for (const Recorded& r : events) n += r.kind == kind;
    return n;
  }
  std::vector<Recorded> events;
};

// The test's own pointer, through the wlroots virtual pointer protocol, in logical pixels.
class VirtualPointer {
 public:
  VirtualPointer() {
    display_ = wl_display_connect(nullptr);
    if (!display_) return;
    static const wl_registry_listener listener = {on_global, [](void*, wl_registry*, uint32_t) {}};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &listener, this);
    wl_display_roundtrip(display_);
    if (manager_) pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager_, nullptr);
    wl_display_roundtrip(display_);
  }
  ~VirtualPointer() {
    if (pointer_) zwlr_virtual_pointer_v1_destroy(pointer_);
    if (manager_) zwlr_virtual_pointer_manager_v1_destroy(manager_);
    if (registry_) wl_registry_destroy(registry_);
    if (display_) wl_display_disconnect(display_);
  }
  bool ok() const { return pointer_ != nullptr; }
  void click(int x, int y) {
    move(x - 1, y);
    move(x, y);
    button(true);
    button(false);
  }

 private:
  static void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
      static_cast<VirtualPointer*>(data)->manager_ = static_cast<zwlr_virtual_pointer_manager_v1*>(
          wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  }
  void move(int x, int y) {
    zwlr_virtual_pointer_v1_motion_absolute(pointer_, ++time_, uint32_t(x), uint32_t(y),
                                            uint32_t(env_int("E2E_LAYOUT_W")), uint32_t(env_int("E2E_LAYOUT_H")));
    zwlr_virtual_pointer_v1_frame(pointer_);
    wl_display_roundtrip(display_);
  }
  void button(bool down) {
    zwlr_virtual_pointer_v1_button(pointer_, ++time_, BTN_LEFT,
                                   down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer_);
    wl_display_roundtrip(display_);
  }

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  zwlr_virtual_pointer_manager_v1* manager_ = nullptr;
  zwlr_virtual_pointer_v1* pointer_ = nullptr;
  uint32_t time_ = 1000;
};

// The logical rectangle of the shown toplevel with this app_id, as "x y width height", from
// the compositor's tree; empty while there is none.
std::string window_rect(const char* app_id) {
  std::string command = std::string("swaymsg -t get_tree | jq -r '[recurse(.nodes[]?, .floating_nodes[]?) | "
                                    "select(.app_id == \"") +
                        app_id +
                        "\")] | first // empty | \"\\(.rect.x + .window_rect.x) \\(.rect.y + .window_rect.y) "
                        "\\(.window_rect.width) \\(.window_rect.height)\"'";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

template <typename Done>
bool pump_until(Driver& driver, Done done) {
  for (int i = 0; i < 400; ++i) {
    driver.poll_events();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A window whose frame is the platform's at this scale: borders of 7 and a caption of 23
// logical pixels.
SurfaceParams window(const char16_t* app_id, int32_t width, int32_t height) {
  SurfaceParams p;
  p.title = u"Driver test";
  p.class_name = app_id;
  int32_t side = 7 * scale, top = 30 * scale;
  p.frame = {0, 0, width * scale + 2 * side, height * scale + top + side};
  p.client = {side, top, side + width * scale, top + height * scale};
  p.minimize_box = true;
  p.close_box = true;
  return p;
}

class WaylandDriverTest : public ::testing::Test {
 protected:
  void open(WaylandDriver::Frames frames) {
    std::unique_ptr<Driver> opened = WaylandDriver::open(frames);
    ASSERT_TRUE(opened) << "no compositor at WAYLAND_DISPLAY";
    ASSERT_STREQ(opened->name(), "wayland");
    driver = std::move(opened);
    driver->set_input_sink(&sink);
  }
  // Shows the surface with a frame of its pixels and waits until the compositor shows it;
  // answers its logical rectangle.
  void show(SurfaceId id, const SurfaceParams& p, const char* app_id, int& x, int& y, int& w, int& h) {
    std::vector<uint32_t> pixels(size_t(p.client.width()) * size_t(p.client.height()), 0xFF336699u);
    driver->present(id, {pixels.data(), p.client.width(), p.client.height(), p.client.width() * 4},
                    {0, 0, p.client.width(), p.client.height()});
    driver->show(id, ShowState::normal, true);
    std::string rect, last;
    int same = 0;
    // Shown, and placed for good: the compositor frames a new window a moment after it shows
    // it, so the rectangle must hold for a while.
    ASSERT_TRUE(pump_until(*driver, [&] {
      last = rect;
      rect = window_rect(app_id);
      same = !rect.empty() && rect == last ? same + 1 : 0;
      return same >= 10;
    })) << "the window never showed";
    ASSERT_EQ(std::sscanf(rect.c_str(), "%d %d %d %d", &x, &y, &w, &h), 4);
  }
  // Clicks at a logical point and waits for the driver to report the release, or what else
  // is expected.
  void click(int x, int y, Recorded::Kind expected) {
    pointer.click(x, y);
    pump_until(*driver, [&] {
      for (const Recorded& r : sink.events)
        if (r.kind == expected && (expected != Recorded::button || !r.pressed)) return true;
      return false;
    });
  }
  // Clicks where nothing is to be reported, giving the driver a moment to report it anyway.
  void click_on_frame(int x, int y) {
    pointer.click(x, y);
    for (int i = 0; i < 20; ++i) {
      driver->poll_events();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  VirtualPointer pointer;
  RecordingSink sink;
  std::unique_ptr<Driver> driver;
};

TEST_F(WaylandDriverTest, TheProcessDrawsAtTheOutputsScale) {
  open(WaylandDriver::Frames::compositor_first);
  EXPECT_EQ(driver->dpi(), 96 * scale);
  ScreenRect screen = driver->primary_screen();
  EXPECT_EQ(screen.width(), env_int("E2E_LAYOUT_W") * scale);
  EXPECT_EQ(screen.height(), env_int("E2E_LAYOUT_H") * scale);
}

TEST_F(WaylandDriverTest, WithTheCompositorsFrameAPressLandsInTheLayersPixels) {
  ASSERT_TRUE(pointer.ok()) << "the compositor offers no virtual pointer";
  open(WaylandDriver::Frames::compositor_first);
  SurfaceParams p = window(u"Vistrel.Test.Framed", 200, 120);
  SurfaceId id = driver->create_surface(p);
  ASSERT_NE(id, 0u);
  int x, y, w, h;
  show(id, p, "Vistrel.Test.Framed", x, y, w, h);
  EXPECT_EQ(w, 200) << "the surface is the client area alone, in logical pixels";
  EXPECT_EQ(h, 120);
  EXPECT_TRUE(pump_until(*driver, [&] { return sink.find(Recorded::focus); })) << "a new window is activated";
  click(x + 30, y + 40, Recorded::button);
  const Recorded* press = sink.find(Recorded::button);
  ASSERT_TRUE(press);
  EXPECT_TRUE(press->pressed);
  EXPECT_EQ(press->surface, id);
  EXPECT_EQ(press->local.x, 30 * scale);
  EXPECT_EQ(press->local.y, 40 * scale);
  // The screen point is the layer's idea of where the window is: the compositor keeps its own.
  EXPECT_EQ(press->screen.x, p.client.left + 30 * scale);
  EXPECT_EQ(press->screen.y, p.client.top + 40 * scale);
  EXPECT_EQ(driver->cursor_position().x, press->screen.x);

  // Hiding a focused window takes its focus, told from the next event wait, not from show.
  size_t before = sink.events.size();
  driver->show(id, ShowState::hidden, false);
  EXPECT_EQ(sink.events.size(), before);
  driver->poll_events();
  ASSERT_GT(sink.events.size(), before);
  EXPECT_EQ(sink.events[before].kind, Recorded::focus);
  EXPECT_FALSE(sink.events[before].pressed);
  driver->destroy_surface(id);
}

TEST_F(WaylandDriverTest, ItsOwnFrameHasACaptionWhoseButtonsMinimiseAndClose) {
  ASSERT_TRUE(pointer.ok()) << "the compositor offers no virtual pointer";
  open(WaylandDriver::Frames::own);
  // sway centres a floating window, at a half pixel when the free space is odd: an even
  // frame keeps the test's logical points whole.
  SurfaceParams p = window(u"Vistrel.Test.Own", 200, 121);
  SurfaceId id = driver->create_surface(p);
  ASSERT_NE(id, 0u);
  int x, y, w, h;
  show(id, p, "Vistrel.Test.Own", x, y, w, h);
  EXPECT_EQ(w, 200 + 14) << "the surface is the whole frame";
  EXPECT_EQ(h, 121 + 37);

  // A press in the client area arrives in client pixels; one on the caption does not.
  click(x + 7 + 20, y + 30 + 10, Recorded::button);
  const Recorded* press = sink.find(Recorded::button);
  ASSERT_TRUE(press);
  EXPECT_EQ(press->local.x, 20 * scale);
  EXPECT_EQ(press->local.y, 10 * scale);
  sink.events.clear();
  click_on_frame(x + 40, y + 15);
  EXPECT_EQ(sink.count(Recorded::button), 0) << "the caption is the frame's";

  // The buttons are caption-high and twice as wide, close at the right end.
  int caption_mid = y + 7 + 23 / 2, right = x + w - 7;
  click(right - 46 - 23, caption_mid, Recorded::minimized);
  EXPECT_EQ(sink.count(Recorded::minimized), 1);
  EXPECT_EQ(sink.count(Recorded::close), 0);
  click(right - 23, caption_mid, Recorded::close);
  EXPECT_EQ(sink.count(Recorded::close), 1);
  EXPECT_EQ(sink.count(Recorded::button), 0);
  driver->destroy_surface(id);
}

TEST_F(WaylandDriverTest, MenusAndTooltipsWithoutAParentAreRefused) {
  open(WaylandDriver::Frames::compositor_first);
  for (SurfaceKind kind : {SurfaceKind::popup_menu, SurfaceKind::tooltip}) {
    SurfaceParams p = window(u"Vistrel.Test.Popup", 100, 50);
    p.kind = kind;
    EXPECT_EQ(driver->create_surface(p), 0u);
  }
}

// Last: it ends the compositor.
TEST_F(WaylandDriverTest, TheCompositorGoingAwayIsReportedOnce) {
  open(WaylandDriver::Frames::compositor_first);
  pid_t compositor = pid_t(env_int("E2E_SWAY_PID"));
  ASSERT_GT(compositor, 0);
  ASSERT_EQ(kill(compositor, SIGTERM), 0);
  bool more = true;
  for (int i = 0; i < 100 && more; ++i) more = driver->wait_events();
  EXPECT_FALSE(more);
  EXPECT_EQ(sink.count(Recorded::display_lost), 1);
  EXPECT_FALSE(driver->wait_events());
  EXPECT_EQ(sink.count(Recorded::display_lost), 1);
  EXPECT_EQ(driver->create_surface(window(u"Vistrel.Test.Late", 100, 50)), 0u);
}

}  // namespace
}  // namespace win32
