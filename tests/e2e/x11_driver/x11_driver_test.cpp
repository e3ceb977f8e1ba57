// The X11 driver against a real X server with a window manager (the test runner starts a
// private Xvfb and IceWM): what the windows look like to other clients, where they land,
// how pixels, input, iconifying, closing, menus' grabs and a lost display reach the sink.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "driver/x11/x11_driver.h"
#include "x11_driver/x11_observer.h"

namespace win32 {
namespace {

using testing_x11::Observer;
using testing_x11::xdotool;

// One flat record stands for all the sink's callbacks, so a test can look through a single list in
// arrival order. `kind` says which callback made it, and the fields that callback doesn't carry
// keep their defaults. The path is the same in most tests: the observer or xdotool causes
// something on the server, the driver's poll or wait turns it into a sink call, the sink appends a
// record, and the test counts records or reads them.
struct Recorded {
  enum Kind { button, motion, key, close, minimized, restored, moved, focus, grab_lost, display_lost };
  Kind kind = button;
  SurfaceId surface = 0;
  // `local` is relative to the surface's client area and `screen` to the root. A `moved` record
  // has its new position in `screen` and leaves `local` at zero.
  ScreenPoint local{}, screen{};
  MouseButton mouse = MouseButton::left;
  // Down or up for buttons and keys; a `focus` record reuses it for whether focus was gained.
  bool pressed = false;
  uint32_t time = 0;
  Key keyname = Key::other;
  // The character a key yields. For a plain letter this carries the information, since `keyname`
  // is then `Key::other`.
  char32_t text = 0;
  std::string reason;
};

// Stores the callbacks without reacting to them, so what the tests see is the driver's own doing.
// In particular a close request destroys nothing here.
class RecordingSink final : public InputSink {
 public:
  void input_button(SurfaceId s, ScreenPoint local, ScreenPoint screen, MouseButton b, bool pressed,
                    uint32_t time) override {
    Recorded r;
    r.kind = Recorded::button;
    r.surface = s;
    r.local = local;
    r.screen = screen;
    r.mouse = b;
    r.pressed = pressed;
    r.time = time;
    events.push_back(r);
  }
  void input_motion(SurfaceId s, ScreenPoint local, ScreenPoint screen, uint32_t time) override {
    Recorded r;
    r.kind = Recorded::motion;
    r.surface = s;
    r.local = local;
    r.screen = screen;
    r.time = time;
    events.push_back(r);
  }
  void input_key(SurfaceId s, Key key, char32_t text, bool pressed, uint32_t time) override {
    Recorded r;
    r.kind = Recorded::key;
    r.surface = s;
    r.keyname = key;
    r.text = text;
    r.pressed = pressed;
    r.time = time;
    events.push_back(r);
  }
  void input_close_requested(SurfaceId s) override { push(Recorded::close, s); }
  void input_minimized(SurfaceId s) override { push(Recorded::minimized, s); }
  void input_restored(SurfaceId s) override { push(Recorded::restored, s); }
  void input_moved(SurfaceId s, ScreenPoint p) override {
    Recorded r;
    r.kind = Recorded::moved;
    r.surface = s;
    r.screen = p;
    events.push_back(r);
  }
  void input_focus(SurfaceId s, bool focused) override {
    Recorded r;
    r.kind = Recorded::focus;
    r.surface = s;
    r.pressed = focused;
    events.push_back(r);
  }
  void input_grab_lost(SurfaceId s) override { push(Recorded::grab_lost, s); }
  // Tray input leaves no record, so no count in these tests can include it.
  void input_tray(TrayIconId, TrayInput, ScreenPoint, uint32_t) override {}
  void input_display_lost(const std::string& reason) override {
    Recorded r;
    r.kind = Recorded::display_lost;
    r.reason = reason;
    events.push_back(r);
  }

  // Surface 0 means any surface. That works as a wildcard because 0 is what `create_surface`
  // returns when it refuses, so no real surface has it.
  int count(Recorded::Kind kind, SurfaceId s = 0) const {
    int n = 0;
    // The whole condition is a bool, added as 0 or 1.
    for (const Recorded& r : events) n += r.kind == kind && (s == 0 || r.surface == s);
    return n;
  }
  // The pointer goes into `events`, so it is good only until the next record is appended or the
  // list is cleared. Finish with it before pumping the driver again.
  const Recorded* first(Recorded::Kind kind) const {
    for (const Recorded& r : events)
      if (r.kind == kind) return &r;
    return nullptr;
  }
  // Oldest first. Tests rely on this order when they take `back()` as the latest event or pair a
  // press with its release.
  std::vector<Recorded> events;

 private:
  void push(Recorded::Kind kind, SurfaceId s) {
    Recorded r;
    r.kind = kind;
    r.surface = s;
    events.push_back(r);
  }
};

// Lets the driver read events until `done` holds; gives up after a few seconds so that a
// broken driver fails the test instead of hanging it.
template <typename Done>
bool pump_until(Driver& driver, Done done) {
  // 400 rounds with a 10 ms sleep come to about four seconds, plus whatever the polls and `done`
  // take.
  for (int i = 0; i < 400; ++i) {
    // Polling comes before the check, so `done` sees events that were already waiting, and the
    // driver is polled at least once even if the condition held from the start.
    driver.poll_events();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Width and height are those of the client area. The frame is 7 wider on the left, right and
// bottom and 30 on top: 100, 100, 500, 650 gives the frame {100, 100, 614, 787} and the client
// {107, 130, 607, 780}. These are the borders the layer assumes; the window manager's real ones
// may differ, which is why the placement tests read its extents.
SurfaceParams top_level(int32_t left, int32_t top, int32_t width, int32_t height, const char16_t* title) {
  SurfaceParams p;
  p.title = title;
  p.class_name = u"Brivane.ScreenshotTool";
  p.frame = {left, top, left + width + 14, top + height + 37};
  p.client = {left + 7, top + 30, left + 7 + width, top + 30 + height};
  p.minimize_box = true;
  p.close_box = true;
  return p;
}

// Every pixel depends on its column, row and seed, so shifted rows, swapped channels or stale
// content show up in a comparison. With seed 0 the pixel at x 1, y 2 has red 7, green 6 and blue
// 1^2 = 3, giving 0xFF070603. The result is packed row after row with no padding.
std::vector<uint32_t> pattern(int32_t width, int32_t height, uint32_t seed) {
  std::vector<uint32_t> v(size_t(width) * size_t(height));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      v[size_t(y) * size_t(width) + size_t(x)] = 0xFF000000u | ((uint32_t(x) * 7 + seed) & 0xFF) << 16 |
                                                 ((uint32_t(y) * 3 + seed) & 0xFF) << 8 | ((uint32_t(x ^ y)) & 0xFF);
  return v;
}

// Clears the top byte, because the pixels the observer reads back are compared as plain 0x00RRGGBB
// values.
std::vector<uint32_t> opaque_rgb(const std::vector<uint32_t>& v) {
  std::vector<uint32_t> out = v;
  for (uint32_t& p : out) p &= 0xFFFFFF;
  return out;
}

// Gives each test a fresh observer connection, an empty sink and a newly opened driver on the
// shared server. Whatever a test changes on the server itself, such as root properties or
// monitors, outlives the fixture and has to be undone by that test.
class X11DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so the tests may use `driver`
    // without checking it.
    ASSERT_TRUE(observer.ok()) << "no X server at DISPLAY";
    std::unique_ptr<Driver> opened = X11Driver::open();
    ASSERT_TRUE(opened);
    // The name is checked before the downcast because `static_cast` verifies nothing itself. The
    // tests need the concrete type for calls such as `window_of`.
    ASSERT_STREQ(opened->name(), "x11");
    driver.reset(static_cast<X11Driver*>(opened.release()));
    driver->set_input_sink(&sink);
  }
  // The driver goes first, while the sink it was given a pointer to is still alive. After a failed
  // SetUp this resets a null pointer, which does nothing.
  void TearDown() override { driver.reset(); }

  // Shows a top-level surface and waits until the window manager has framed and mapped it.
  void show_and_wait(SurfaceId id, bool activate = false) {
    driver->show(id, ShowState::normal, activate);
    xcb_window_t w = driver->window_of(id);
    // WM_STATE 1 is NormalState, and the frame extents are four numbers: left, right, top, bottom.
    // Both are needed, since callers go on to index the extents. A failed assertion here returns
    // from this helper only; the calling test is marked failed but carries on.
    ASSERT_TRUE(pump_until(*driver, [&] {
      return observer.wm_state(w) == 1u && observer.cardinals(w, "_NET_FRAME_EXTENTS").size() == 4;
    }));
  }

  Observer observer;
  RecordingSink sink;
  // Declared after the sink, so it would also be destroyed before it.
  std::unique_ptr<X11Driver> driver;
};

TEST_F(X11DriverTest, TopLevelWindowsCarryTheirNamesClassOwnerAndProtocols) {
  // The driver is already open from SetUp, so the class checks below need this variable to be read
  // when a surface is created. It is removed again right after the two creations.
  setenv("RESOURCE_NAME", "vistrel", 1);
  SurfaceId main = driver->create_surface(top_level(100, 100, 500, 650, u"Vistrel"));
  SurfaceParams settings_params = top_level(140, 160, 406, 273, u"Vistrel Settings \u2713");
  settings_params.owner = main;
  settings_params.minimize_box = false;
  settings_params.class_name = u"Brivane.ScreenshotTool.Settings";
  SurfaceId settings = driver->create_surface(settings_params);
  unsetenv("RESOURCE_NAME");
  ASSERT_NE(main, 0u);
  ASSERT_NE(settings, 0u);
  xcb_window_t mw = driver->window_of(main), sw = driver->window_of(settings);
  // The server carries out one client's requests in order, but another client may be
  // answered first: a reply on the driver's own connection says all it sent is done.
  driver->cursor_position();

  // WM_CLASS is two NUL-terminated strings, instance then class. The explicit length keeps the
  // embedded NULs: 8 bytes for "vistrel" and 23 for the class make 31.
  EXPECT_EQ(observer.bytes(mw, "WM_CLASS"), std::string("vistrel\0Brivane.ScreenshotTool\0", 31));
  EXPECT_EQ(observer.bytes(sw, "WM_CLASS"), std::string("vistrel\0Brivane.ScreenshotTool.Settings\0", 40));
  EXPECT_EQ(observer.bytes(mw, "_NET_WM_NAME"), "Vistrel");
  EXPECT_EQ(observer.bytes(sw, "_NET_WM_NAME"), "Vistrel Settings \xe2\x9c\x93");
  // WM_NAME is expected in Latin-1, which has no check mark, so a question mark replaces it;
  // _NET_WM_NAME carries the same title in UTF-8.
  EXPECT_EQ(observer.bytes(sw, "WM_NAME"), "Vistrel Settings ?");
  // The owner becomes the window this one is transient for; a window without an owner must not
  // have the property at all.
  EXPECT_EQ(observer.cardinals(sw, "WM_TRANSIENT_FOR"), std::vector<uint32_t>{mw});
  EXPECT_TRUE(observer.cardinals(mw, "WM_TRANSIENT_FOR").empty());
  EXPECT_EQ(observer.cardinals(mw, "_NET_WM_PID"), std::vector<uint32_t>{uint32_t(getpid())});
  auto protocols = observer.cardinals(mw, "WM_PROTOCOLS");
  EXPECT_NE(std::find(protocols.begin(), protocols.end(), observer.atom("WM_DELETE_WINDOW")), protocols.end());
  auto hints = observer.cardinals(mw, "WM_NORMAL_HINTS");
  // The size hints are 18 words: flags, four obsolete position and size words, then minimum width
  // and height at 5 and 6 and maximum width and height at 7 and 8. Minimum equal to maximum tells
  // the window manager that the window can't be resized.
  ASSERT_EQ(hints.size(), 18u);
  EXPECT_EQ(hints[5], 500u);
  EXPECT_EQ(hints[7], 500u);
  EXPECT_EQ(hints[6], 650u);
  EXPECT_EQ(hints[8], 650u);
  // Word 1 holds the allowed functions in the Motif hints, and bit 8 there is minimise.
  EXPECT_EQ(observer.cardinals(sw, "_MOTIF_WM_HINTS")[1] & 8u, 0u) << "the settings window has no minimise box";

  driver->set_title(main, u"Renamed \u00e9");
  driver->cursor_position();
  EXPECT_EQ(observer.bytes(mw, "_NET_WM_NAME"), "Renamed \xc3\xa9");
  // The accented letter exists in Latin-1, so here the old property keeps it as the single byte
  // 0xE9 where UTF-8 takes two.
  EXPECT_EQ(observer.bytes(mw, "WM_NAME"), "Renamed \xe9");
}

TEST_F(X11DriverTest, TheFramesTopLeftLandsWhereAskedAndTheClientKeepsItsSize) {
  // The second position puts the frame in the corner of the screen, so the client's offset there
  // is the border alone.
  for (auto [x, y] : {std::pair{200, 150}, std::pair{0, 0}}) {
    SurfaceId id = driver->create_surface(top_level(x, y, 500, 650, u"Vistrel"));
    ASSERT_NE(id, 0u);
    show_and_wait(id);
    xcb_window_t w = driver->window_of(id);
    auto extents = observer.cardinals(w, "_NET_FRAME_EXTENTS");
    auto g = observer.geometry(w);
    // The geometry is that of the client window, so the left and top extents are taken off to get
    // the frame's corner. If the window manager's borders were 6 and 24, a request for 200, 150
    // would put the client at 206, 174.
    EXPECT_EQ(g.x - int32_t(extents[0]), x);
    EXPECT_EQ(g.y - int32_t(extents[2]), y);
    EXPECT_EQ(g.width, 500);
    EXPECT_EQ(g.height, 650);
    // Removed before the next round, so the second window is placed with no sibling on the screen.
    driver->destroy_surface(id);
  }
}

TEST_F(X11DriverTest, MovingAShownWindowPutsTheFrameAtTheNewPlace) {
  SurfaceId id = driver->create_surface(top_level(300, 200, 420, 310, u"Vistrel Settings"));
  show_and_wait(id);
  xcb_window_t w = driver->window_of(id);
  // Used just for its two rectangles; the empty title isn't passed on.
  SurfaceParams moved = top_level(520, 410, 420, 310, u"");
  driver->set_geometry(id, moved.frame, moved.client);
  auto extents = observer.cardinals(w, "_NET_FRAME_EXTENTS");
  // The window manager carries out the move in its own time, so the position is polled. The pump
  // also lets the driver read the resulting notifications, without which the check for unreported
  // moves would prove nothing.
  EXPECT_TRUE(pump_until(*driver, [&] {
    auto g = observer.geometry(w);
    return g.x - int32_t(extents[0]) == 520 && g.y - int32_t(extents[2]) == 410;
  }));
  EXPECT_EQ(sink.count(Recorded::moved), 0) << "the layer's own move is not reported back";
}

TEST_F(X11DriverTest, PresentedPixelsReachTheWindowWholeAndSurviveBeingCovered) {
  SurfaceId id = driver->create_surface(top_level(100, 100, 300, 200, u"Pixels"));
  show_and_wait(id);
  xcb_window_t w = driver->window_of(id);
  std::vector<uint32_t> image = pattern(300, 200, 0);
  driver->present(id, {image.data(), 300, 200, 300 * 4}, {0, 0, 300, 200});
  // No pump stands between the present and this read on another connection, so `present` itself
  // must have brought the pixels to the server by the time it returns.
  EXPECT_EQ(observer.pixels(w, 0, 0, 300, 200), opaque_rgb(image));

  // Only the dirty part changes; the driver's copy of the rest stays.
  std::vector<uint32_t> next = pattern(300, 200, 99);
  // The dirty rectangle is left, top, right, bottom with the far edges excluded: columns 50 to 119
  // and rows 40 to 89. The image passed differs everywhere, so anything copied outside that area
  // would be noticed.
  driver->present(id, {next.data(), 300, 200, 300 * 4}, {50, 40, 120, 90});
  std::vector<uint32_t> expected = opaque_rgb(image);
  for (int y = 40; y < 90; ++y)
    for (int x = 50; x < 120; ++x) expected[size_t(y) * 300 + size_t(x)] = next[size_t(y) * 300 + size_t(x)] & 0xFFFFFF;
  EXPECT_EQ(observer.pixels(w, 0, 0, 300, 200), expected);

  // Another window covers ours and goes away: the driver repaints from its own copy.
  xcb_connection_t* c = observer.connection();
  xcb_window_t cover = xcb_generate_id(c);
  // The values follow the order of the mask bits: background pixel first, then override-redirect,
  // which keeps the window manager from framing or moving the cover.
  uint32_t values[] = {0x123456, 1};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, cover, observer.root(), 0, 0, 700, 600, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  xcb_map_window(c, cover);
  observer.flush();
  // What is on the screen is read from the root: the server keeps nothing of a covered
  // window, so what shows there again is what the driver redrew.
  auto g = observer.geometry(w);
  // The image's own top left pixel is 0x000000, so this colour there can come only from the cover.
  // Waiting for it makes sure the window was really hidden before the cover goes.
  ASSERT_TRUE(pump_until(*driver, [&] {
    return observer.pixels(observer.root(), g.x, g.y, 1, 1) == std::vector<uint32_t>{0x123456};
  }));
  xcb_destroy_window(c, cover);
  observer.flush();
  // The redraw depends on the driver reading its expose events, so the comparison has to run
  // inside the pump.
  EXPECT_TRUE(pump_until(*driver, [&] { return observer.pixels(observer.root(), g.x, g.y, 300, 200) == expected; }));
}

// The layer may let a window's own image go while the display shows it, and take the
// pixels back later: what comes back is every pixel as last presented, made opaque.
TEST_F(X11DriverTest, TheLastPresentedFrameReadsBackWholeAndOpaque) {
  SurfaceId id = driver->create_surface(top_level(100, 100, 120, 80, u"Read back"));
  show_and_wait(id);
  std::vector<uint32_t> back(120 * 80);
  // Nothing has been presented yet, so there is nothing to hold and the read must refuse.
  EXPECT_FALSE(driver->holds_presented(id, 120, 80));
  EXPECT_FALSE(driver->read_presented(id, back.data(), 120, 80, 120 * 4));

  // Without alpha, as a window's pixels may be: the server keeps none either.
  std::vector<uint32_t> image = pattern(120, 80, 3), next = pattern(120, 80, 50);
  for (auto* v : {&image, &next})
    for (uint32_t& p : *v) p &= 0xFFFFFFu;
  driver->present(id, {image.data(), 120, 80, 120 * 4}, {0, 0, 120, 80});
  // Only columns 10 to 29 and rows 20 to 39 are taken from the second image, so the frame to read
  // back is a mix of both presents.
  driver->present(id, {next.data(), 120, 80, 120 * 4}, {10, 20, 30, 40});
  std::vector<uint32_t> expected = image;
  for (int y = 20; y < 40; ++y)
    for (int x = 10; x < 30; ++x) expected[size_t(y) * 120 + size_t(x)] = next[size_t(y) * 120 + size_t(x)];
  // The images went in with alpha 0, so the 0xFF in each pixel has to be added on the way back.
  for (uint32_t& p : expected) p |= 0xFF000000u;
  // Sleeping gives back the shared memory; the server's copy stays.
  driver->wake();
  // The wake just before is already pending, so this call passes through the idle step and returns
  // instead of blocking.
  driver->wait_events();
  EXPECT_TRUE(driver->holds_presented(id, 120, 80));
  // The size must match exactly; one column more is not what was presented.
  EXPECT_FALSE(driver->holds_presented(id, 121, 80));
  ASSERT_TRUE(driver->read_presented(id, back.data(), 120, 80, 120 * 4));
  EXPECT_EQ(back, expected);
}

// Works on the transport and backing directly, with no driver, over the observer's connection.
// That lets the test choose the request limit and turn shared memory off.
TEST(X11Backing, RequestsPathCutsLargeImagesIntoBandsThatAllArrive) {
  Observer observer;
  ASSERT_TRUE(observer.ok());
  xcb_connection_t* c = observer.connection();
  xcb_window_t w = xcb_generate_id(c);
  // Override-redirect keeps the window manager out, so the window stays exactly 257 by 131.
  uint32_t values[] = {1};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, observer.root(), 10, 10, 257, 131, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
  xcb_map_window(c, w);
  X11PixelTransport transport;
  transport.open(c, observer.root(), 24);
  // Without this the image could go through shared memory and no band would be cut.
  transport.give_up_shared_memory();
  // 24 bytes of PutImage header and three rows of 1028 bytes make 3108. As 131 is not a multiple
  // of 3, 43 full bands leave a last one of two rows, which tests the short remainder as well.
  transport.max_request_bytes = 24 + 257 * 4 * 3;  // three rows a request: 44 requests
  // Rows one after another go as they are; a stride wider than the row, as cairo may give,
  // makes the driver gather them into bands.
  for (int stride_pixels : {257, 260}) {
    SCOPED_TRACE(stride_pixels);
    // Lives for one round of the loop, so it is gone before the transport it points to is closed.
    X11Backing backing(&transport, w);
    // The stride also goes into the seed, so the second image differs from the first and pixels
    // left over from round one can't pass for it.
    std::vector<uint32_t> image = pattern(stride_pixels, 131, 5 + stride_pixels);
    backing.present({image.data(), 257, 131, stride_pixels * 4}, {0, 0, 257, 131});
    std::vector<uint32_t> expected;
    // With a stride of 260 the last three pixels of each row are padding and must not appear in
    // the window.
    for (int y = 0; y < 131; ++y)
      for (int x = 0; x < 257; ++x) expected.push_back(image[size_t(y) * size_t(stride_pixels) + size_t(x)] & 0xFFFFFF);
    EXPECT_EQ(observer.pixels(w, 0, 0, 257, 131), expected);
  }
  transport.close();
  xcb_destroy_window(c, w);
  observer.flush();
}

TEST_F(X11DriverTest, CloseBoxArrivesAsACloseRequestAndTheWindowStays) {
  SurfaceId id = driver->create_surface(top_level(100, 100, 200, 100, u"Close"));
  show_and_wait(id);
  observer.send_delete_window(driver->window_of(id));
  ASSERT_TRUE(pump_until(*driver, [&] { return sink.count(Recorded::close, id) == 1; }));
  // The driver passes the request on and leaves the window mapped; destroying it is up to whoever
  // receives the event.
  EXPECT_EQ(observer.wm_state(driver->window_of(id)), 1u);
}

TEST_F(X11DriverTest, IconifyingIsReportedOnceAndHidingWithdrawsTheWindow) {
  SurfaceId id = driver->create_surface(top_level(100, 100, 200, 100, u"Iconify"));
  show_and_wait(id);
  xcb_window_t w = driver->window_of(id);
  // What a taskbar or xdotool windowminimize sends.
  observer.send_to_root(w, "WM_CHANGE_STATE", {3, 0, 0, 0, 0});
  ASSERT_TRUE(pump_until(*driver, [&] { return sink.count(Recorded::minimized, id) == 1; }));

  driver->show(id, ShowState::hidden, false);
  // Withdrawn shows either as a missing WM_STATE or as value 0, depending on the window manager,
  // so both are accepted.
  ASSERT_TRUE(pump_until(*driver, [&] {
    auto state = observer.wm_state(w);
    return (!state || *state == 0) && !observer.in_client_list(w);
  }));

  driver->show(id, ShowState::normal, true);
  ASSERT_TRUE(pump_until(*driver, [&] { return observer.wm_state(w) == 1u && observer.in_client_list(w); }));
  // Counted after the hide and the new show, so neither of them may have been taken for another
  // iconify.
  EXPECT_EQ(sink.count(Recorded::minimized), 1);
  EXPECT_EQ(sink.count(Recorded::restored), 0) << "a show the layer asked for is not reported back";
}

TEST_F(X11DriverTest, TheWindowManagerRestoringAnIconIsReported) {
  SurfaceId id = driver->create_surface(top_level(100, 100, 200, 100, u"Restore"));
  show_and_wait(id);
  xcb_window_t w = driver->window_of(id);
  observer.send_to_root(w, "WM_CHANGE_STATE", {3, 0, 0, 0, 0});
  ASSERT_TRUE(pump_until(*driver, [&] { return sink.count(Recorded::minimized, id) == 1; }));
  // Another client mapping the icon asks the window manager to bring it back, as a
  // taskbar does.
  xcb_map_window(observer.connection(), w);
  // Sends the map request out; xcb would otherwise keep it in its buffer while the pump waits for
  // its effect.
  observer.flush();
  ASSERT_TRUE(pump_until(*driver, [&] { return sink.count(Recorded::restored, id) == 1; }));
  EXPECT_EQ(sink.count(Recorded::minimized, id), 1);
}

// The layer's ShowWindow(SW_RESTORE) of a window the window manager holds iconic: mapping
// it again is how a client asks for it back, and the activation follows once it is mapped.
TEST_F(X11DriverTest, ShowingAWindowTheWindowManagerIconifiedBringsItBackActive) {
  SurfaceId id = driver->create_surface(top_level(100, 100, 200, 100, u"Back"));
  show_and_wait(id);
  xcb_window_t w = driver->window_of(id);
  observer.send_to_root(w, "WM_CHANGE_STATE", {3, 0, 0, 0, 0});
  ASSERT_TRUE(pump_until(*driver, [&] { return sink.count(Recorded::minimized, id) == 1; }));
  // Makes sure the window really is an icon first, or the show below would have nothing to bring
  // back.
  ASSERT_EQ(observer.wm_state(w), 3u);
  driver->show(id, ShowState::normal, true);
  const xcb_atom_t hidden = observer.atom("_NET_WM_STATE_HIDDEN");
  // The window manager updates these properties one by one, so they are tested together and
  // repeatedly until all agree.
  ASSERT_TRUE(pump_until(*driver, [&] {
    std::vector<uint32_t> states = observer.cardinals(w, "_NET_WM_STATE");
    std::vector<uint32_t> active = observer.cardinals(observer.root(), "_NET_ACTIVE_WINDOW");
    return observer.wm_state(w) == 1u && std::find(states.begin(), states.end(), hidden) == states.end() &&
           !active.empty() && active[0] == w;
  }));
  EXPECT_EQ(sink.count(Recorded::restored, id), 0) << "a show the layer asked for is not reported back";
}

TEST_F(X11DriverTest, ShowingMinimisedStartsAsAnIconWithoutReportingIt) {
  SurfaceId id = driver->create_surface(top_level(100, 100, 200, 100, u"Iconic"));
  driver->show(id, ShowState::minimized, false);
  xcb_window_t w = driver->window_of(id);
  ASSERT_TRUE(pump_until(*driver, [&] { return observer.wm_state(w) == 3u; }));
  // The observer may see the window manager's answer before the driver has read it: a reply
  // on the driver's own connection brings the property change ahead of it, and the pump
  // reads it, so that the show below is not taken for the window manager's doing.
  driver->cursor_position();
  driver->poll_events();
  // Zero for a state the layer itself asked for: only an iconify that came from outside is news to
  // it.
  EXPECT_EQ(sink.count(Recorded::minimized), 0);
  driver->show(id, ShowState::normal, true);
  ASSERT_TRUE(pump_until(*driver, [&] { return observer.wm_state(w) == 1u; }));
  EXPECT_EQ(sink.count(Recorded::restored), 0);
}

TEST_F(X11DriverTest, ClicksArriveWithClientAndScreenPointsAndIdleMotionIsNotReported) {
  SurfaceId id = driver->create_surface(top_level(100, 100, 300, 200, u"Clicks"));
  show_and_wait(id);
  auto g = observer.geometry(driver->window_of(id));
  // Puts the pointer inside the window first, so the next move happens within it. That is the idle
  // motion that must not be reported.
  ASSERT_TRUE(xdotool("mousemove --sync " + std::to_string(g.x + 40) + " " + std::to_string(g.y + 30)));
  ASSERT_TRUE(xdotool("mousemove --sync " + std::to_string(g.x + 10) + " " + std::to_string(g.y + 20) + " click 3"));
  // One click is two records, the press and the release.
  ASSERT_TRUE(pump_until(*driver, [&] { return sink.count(Recorded::button) == 2; }));
  const Recorded* press = sink.first(Recorded::button);
  EXPECT_EQ(press->surface, id);
  EXPECT_TRUE(press->pressed);
  EXPECT_EQ(press->mouse, MouseButton::right);
  EXPECT_EQ(press->local.x, 10);
  EXPECT_EQ(press->local.y, 20);
  EXPECT_EQ(press->screen.x, g.x + 10);
  EXPECT_EQ(press->screen.y, g.y + 20);
  EXPECT_NE(press->time, 0u);
  EXPECT_FALSE(sink.events.back().pressed);
  // Server time has millisecond steps, so the release may carry the same stamp as the press.
  EXPECT_GE(sink.events.back().time, press->time);
  EXPECT_EQ(sink.count(Recorded::motion), 0) << "motion without a button held is not asked for";

  // The pointer has not moved since the click, so the query must agree with the click's screen
  // point.
  ScreenPoint at = driver->cursor_position();
  EXPECT_EQ(at.x, g.x + 10);
  EXPECT_EQ(at.y, g.y + 20);
}

TEST_F(X11DriverTest, KeysArriveTranslatedOnTheFocusedWindow) {
  SurfaceId id = driver->create_surface(top_level(100, 100, 300, 200, u"Keys"));
  show_and_wait(id, true);
  // Keys go to the focused window, so none are sent until the driver has seen the focus arrive.
  ASSERT_TRUE(pump_until(*driver, [&] { return sink.count(Recorded::focus, id) >= 1; }));
  EXPECT_TRUE(sink.first(Recorded::focus)->pressed);
  ASSERT_TRUE(xdotool("key Escape a"));
  // Press and release of two keys, in this order: Escape down, Escape up, a down, a up. The
  // indexes below depend on it.
  ASSERT_TRUE(pump_until(*driver, [&] { return sink.count(Recorded::key) == 4; }));
  std::vector<Recorded> keys;
  for (const Recorded& r : sink.events)
    if (r.kind == Recorded::key) keys.push_back(r);
  EXPECT_EQ(keys[0].keyname, Key::escape);
  EXPECT_TRUE(keys[0].pressed);
  EXPECT_FALSE(keys[1].pressed);
  // A letter has no key name of its own here; the text identifies it.
  EXPECT_EQ(keys[2].keyname, Key::other);
  EXPECT_EQ(keys[2].text, U'a');
  for (const Recorded& k : keys) EXPECT_EQ(k.surface, id);
}

TEST_F(X11DriverTest, APopupMenuGrabsThePointerAndSeesPressesOutsideIt) {
  SurfaceId main = driver->create_surface(top_level(100, 100, 300, 200, u"Owner"));
  show_and_wait(main);
  SurfaceParams menu;
  menu.kind = SurfaceKind::popup_menu;
  menu.owner = main;
  // A menu has no frame, so both rectangles are the same: 120 by 80 at 600, 500.
  menu.frame = menu.client = {600, 500, 720, 580};
  SurfaceId popup = driver->create_surface(menu);
  ASSERT_NE(popup, 0u);
  std::vector<uint32_t> image = pattern(120, 80, 1);
  driver->show(popup, ShowState::normal, false);
  driver->present(popup, {image.data(), 120, 80, 120 * 4}, {0, 0, 120, 80});
  // No pump comes between, so the grab must be in place when `show` returns. The server refuses a
  // second client while the first holds the pointer.
  EXPECT_EQ(observer.try_grab_pointer(), XCB_GRAB_STATUS_ALREADY_GRABBED);
  EXPECT_EQ(observer.pixels(driver->window_of(popup), 0, 0, 120, 80), opaque_rgb(image));
  EXPECT_EQ(observer.cardinals(driver->window_of(popup), "_NET_WM_WINDOW_TYPE"),
            std::vector<uint32_t>{observer.atom("_NET_WM_WINDOW_TYPE_POPUP_MENU")});

  // A press on the owner window still goes to the menu, in the menu's coordinates.
  auto g = observer.geometry(driver->window_of(main));
  ASSERT_TRUE(xdotool("mousemove --sync " + std::to_string(g.x + 5) + " " + std::to_string(g.y + 5) + " click 1"));
  ASSERT_TRUE(pump_until(*driver, [&] { return sink.count(Recorded::button) == 2; }));
  const Recorded* press = sink.first(Recorded::button);
  EXPECT_EQ(press->surface, popup);
  // The press lies left of and above the menu, so the local point is negative. With the owner's
  // client at 106, 124 the press at 111, 129 becomes -489, -371.
  EXPECT_EQ(press->local.x, g.x + 5 - 600);
  EXPECT_EQ(press->local.y, g.y + 5 - 500);
  EXPECT_EQ(press->screen.x, g.x + 5);

  // Inside the menu the pointer's motion is reported, for highlighting.
  ASSERT_TRUE(xdotool("mousemove --sync 650 540"));
  // 650, 540 on the screen is 50, 40 in the menu.
  ASSERT_TRUE(pump_until(*driver, [&] { return sink.count(Recorded::motion, popup) >= 1; }));
  EXPECT_EQ(sink.events.back().local.x, 50);
  EXPECT_EQ(sink.events.back().local.y, 40);

  driver->show(popup, ShowState::hidden, false);
  // Hiding the menu must release the pointer at once, and a release by the driver's own hand is
  // not reported as a lost grab.
  EXPECT_EQ(observer.try_grab_pointer(), XCB_GRAB_STATUS_SUCCESS);
  EXPECT_EQ(sink.count(Recorded::grab_lost), 0);
}

TEST_F(X11DriverTest, AMenuThatCannotGrabIsToldItLostTheGrab) {
  xcb_connection_t* c = observer.connection();
  xcb_grab_pointer_cookie_t cookie = xcb_grab_pointer(c, 0, observer.root(), XCB_EVENT_MASK_BUTTON_PRESS,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                                                      XCB_CURRENT_TIME);
  // Waiting for the reply makes sure the observer holds the pointer before the driver tries; the
  // reply is malloc'ed by xcb and belongs to the caller.
  free(xcb_grab_pointer_reply(c, cookie, nullptr));
  SurfaceParams menu;
  menu.kind = SurfaceKind::popup_menu;
  menu.frame = menu.client = {10, 10, 110, 60};
  SurfaceId popup = driver->create_surface(menu);
  ::testing::internal::CaptureStderr();
  driver->show(popup, ShowState::normal, false);
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("holds the pointer"), std::string::npos) << said;
  // The refused grab reaches the sink as one `grab_lost`, so the layer can close the menu the same
  // way as when a grab is taken away later.
  ASSERT_TRUE(pump_until(*driver, [&] { return sink.count(Recorded::grab_lost, popup) == 1; }));
  xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
  observer.flush();
}

TEST_F(X11DriverTest, WakeEndsAWaitWithNothingToRead) {
  // Clears what is pending, so that the wake alone can end the wait.
  driver->poll_events();
  driver->wake();
  // The wake comes before the wait, so it has to be remembered and not just interrupt a wait in
  // progress. True means the display is still there.
  EXPECT_TRUE(driver->wait_events());
}

// Giving back idle memory waits for the server, so an event can be read off the socket
// while the driver is about to sleep. The observer holds the server until the wait is
// inside that round trip, so the event lands just before the server's answer.
TEST_F(X11DriverTest, AnEventReadWhileIdleMemoryIsGivenBackEndsTheWait) {
  SurfaceId id = driver->create_surface(top_level(100, 100, 300, 200, u"Idle"));
  show_and_wait(id);
  xcb_window_t w = driver->window_of(id);
  std::vector<uint32_t> image = pattern(300, 200, 5);
  driver->present(id, {image.data(), 300, 200, 300 * 4}, {0, 0, 300, 200});
  driver->poll_events();
  // Drops everything from the setup, so the count at the end covers this press alone.
  sink.events.clear();

  xcb_connection_t* c = observer.connection();
  xcb_grab_server(c);
  // The reply proves the server has processed the grab, so from here on the driver's requests stay
  // unanswered.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  // The wait runs on a second thread, which also makes the sink calls. Until it ends, this thread
  // uses the driver only to wake it.
  auto wait = std::async(std::launch::async, [&] { return driver->wait_events(); });
  // Time for the other thread to reach its round trip; nothing visible from here marks that
  // moment.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  xcb_button_press_event_t press{};
  press.response_type = XCB_BUTTON_PRESS;
  press.detail = XCB_BUTTON_INDEX_1;
  press.root = observer.root();
  press.event = w;
  press.event_x = 12;
  press.event_y = 34;
  press.same_screen = 1;
  // Sent before the server is released, so the press is queued to the driver ahead of the answer
  // it is waiting for.
  xcb_send_event(c, 0, w, XCB_EVENT_MASK_BUTTON_PRESS, reinterpret_cast<const char*>(&press));
  xcb_ungrab_server(c);
  observer.flush();

  bool ended = wait.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // Rescues a wait that missed the event. Without it `get` below would block for good and the test
  // would hang instead of failing.
  if (!ended) driver->wake();
  EXPECT_TRUE(wait.get());
  EXPECT_TRUE(ended) << "the driver slept with the press already read";
  // Read after `get`, which orders it behind the other thread's writes. No poll follows the wait,
  // so the wait itself must have delivered the press.
  ASSERT_EQ(sink.count(Recorded::button), 1);
  EXPECT_EQ(sink.first(Recorded::button)->local.x, 12);
}

TEST_F(X11DriverTest, TheScreenIsTheMonitorAndTheDpiComesFromXftOrTheSize) {
  ScreenRect screen = driver->primary_screen();
  EXPECT_EQ(screen.left, 0);
  EXPECT_EQ(screen.top, 0);
  // The expected sizes and DPI come from environment variables, so the test needs them set to
  // match the server.
  EXPECT_EQ(screen.width(), std::atoi(std::getenv("E2E_SCREEN_W")));
  EXPECT_EQ(screen.height(), std::atoi(std::getenv("E2E_SCREEN_H")));
  const int size_dpi = std::atoi(std::getenv("E2E_DPI"));
  EXPECT_EQ(driver->dpi(), size_dpi);
  // The driver reads the DPI once and follows the root's resources through its events.
  observer.set_root_string("RESOURCE_MANAGER", "Xcursor.size:\t24\nXft.dpi:\t120\n");
  EXPECT_TRUE(pump_until(*driver, [&] { return driver->dpi() == 120; })) << driver->dpi();
  observer.delete_root_property("RESOURCE_MANAGER");
  // With the resource gone the DPI must fall back to the one derived from the screen's size, not
  // stay at 120. Deleting it also leaves the server clean for later tests.
  EXPECT_TRUE(pump_until(*driver, [&] { return driver->dpi() == size_dpi; })) << driver->dpi();
  EXPECT_EQ(driver->double_click_time_ms(), 400u) << "no settings manager runs here";
}

TEST_F(X11DriverTest, TheScreenFollowsThePrimaryMonitorAsRandrChangesIt) {
  const int width = std::atoi(std::getenv("E2E_SCREEN_W"));
  const int height = std::atoi(std::getenv("E2E_SCREEN_H"));
  EXPECT_EQ(driver->primary_screen().width(), width);
  // A primary monitor on the right half of the screen (xrandr marks it with '*').
  const std::string half = std::to_string(width / 2) + "/100x" + std::to_string(height) + "/100+" +
                           std::to_string(width / 2) + "+0";
  // The single quotes keep the shell from expanding the star as a file pattern.
  ASSERT_EQ(std::system(("xrandr --setmonitor '*e2e-half' " + half + " none").c_str()), 0);
  EXPECT_TRUE(pump_until(*driver, [&] { return driver->primary_screen().left == width / 2; }))
      << driver->primary_screen().left;
  EXPECT_EQ(driver->primary_screen().width(), width / 2);
  // Removing the monitor is both the second half of the test and the cleanup, since the server is
  // shared.
  ASSERT_EQ(std::system("xrandr --delmonitor e2e-half"), 0);
  EXPECT_TRUE(pump_until(*driver, [&] { return driver->primary_screen().width() == width; }))
      << driver->primary_screen().width();
  EXPECT_EQ(driver->primary_screen().left, 0);
}

TEST_F(X11DriverTest, TheDoubleClickTimeComesFromARunningSettingsManager) {
  // A settings manager owns the screen's selection and publishes its values on its window.
  xcb_connection_t* c = observer.connection();
  // The window exists just to own the selection and carry the property, so it can be input-only,
  // unmapped and off the screen.
  xcb_window_t manager = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, manager, observer.root(), -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  // The explicit length is needed because the data is full of NULs: four bytes for byte order and
  // padding, four for the serial, four for the count.
  std::string blob("\0\0\0\0" "\0\0\0\0" "\1\0\0\0", 12);  // little-endian, serial 0, one setting
  std::string name = "Net/DoubleClickTime";
  // The name's length is a 16-bit number, low byte first. It is 19, so one NUL pads the name to a
  // multiple of four.
  blob += std::string("\0\0", 2) + char(name.size()) + '\0' + name + '\0';  // integer, name padded to 20
  // 0xFA is 250, a value that differs from the 400 used when no manager runs. The whole block is
  // 44 bytes.
  blob += std::string("\0\0\0\0", 4) + std::string("\xfa\0\0\0", 4);      // its serial, the value 250
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, manager, observer.atom("_XSETTINGS_SETTINGS"),
                      observer.atom("_XSETTINGS_SETTINGS"), 8, uint32_t(blob.size()), blob.data());
  // Ownership is taken after the property is written, so a client that finds the owner also finds
  // the values.
  xcb_set_selection_owner(c, manager, observer.atom("_XSETTINGS_S0"), XCB_CURRENT_TIME);
  observer.set_root_string("_E2E_SYNC", "");
  // A new driver is opened because the fixture's own was opened before there was a manager.
  std::unique_ptr<Driver> second = X11Driver::open();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->double_click_time_ms(), 250u);
  // Destroying the owner's window also gives up the selection, so later tests are back to having
  // no settings manager.
  xcb_destroy_window(c, manager);
  observer.delete_root_property("_E2E_SYNC");
}

TEST(X11DriverOpen, WithoutADisplayItSaysWhatToDoAndOpensNothing) {
  // Copied into a string, because the pointer from `getenv` need not survive the `setenv` and
  // `unsetenv` calls below.
  std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  struct Case {
    const char* display;
    const char* says;
  } cases[] = {
      {nullptr, "DISPLAY is not set"},
      {"", "DISPLAY is not set"},
      {":987", "cannot open the X display \":987\" (set DISPLAY to a running X server, or W32_DRIVER=headless"},
  };
  // A null entry removes the variable and an empty one sets it to nothing; both must give the same
  // message.
  for (const Case& c : cases) {
    if (c.display)
      setenv("DISPLAY", c.display, 1);
    else
      unsetenv("DISPLAY");
    ::testing::internal::CaptureStderr();
    std::unique_ptr<Driver> d = X11Driver::open();
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(d, nullptr);
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    // One newline means one line of output, so the failure is told once and without extra noise.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
  setenv("DISPLAY", saved.c_str(), 1);
}

// A server of its own, so that killing it disturbs no other test.
class PrivateServer {
 public:
  // Starts Xvfb and lets it choose a free display itself. Reading the number from the pipe also
  // serves as the wait for the server to be ready. If anything fails, `display_` stays empty, and
  // the user of the class has to check for that.
  PrivateServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // Xvfb is told to write its number to descriptor 3, so the pipe's write end has to be there
      // after the exec.
      dup2(fds[1], 3);
      // Xvfb tells of every display number it finds taken on its way to a free one.
      int quiet = ::open("/dev/null", O_WRONLY);
      dup2(quiet, 2);
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
      // Reached only when the exec fails. `_exit` leaves without running the test process's exit
      // handlers in the child.
      _exit(127);
    }
    // The parent's copy of the write end must go, or the read below would never see the end of the
    // pipe if the child died without writing.
    close(fds[1]);
    char buffer[16] = {};
    ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    // Drops the trailing newline: for "5\n" n is 2, one character is kept, and the display is
    // ":5".
    if (n > 0) display_ = ":" + std::string(buffer, size_t(n - (buffer[n - 1] == '\n')));
  }
  ~PrivateServer() { stop(); }
  void stop() {
    // Besides skipping a second stop, this guards against -1, which `kill` would take as every
    // process it may signal.
    if (pid_ > 0) {
      // SIGKILL gives the server no chance to say goodbye, so its clients see the connection
      // simply break. The `waitpid` makes sure it is gone, and reaped, before `stop` returns.
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

TEST(X11DriverLost, AServerThatDiesEndsTheWaitWithOneReport) {
  PrivateServer server;
  ASSERT_FALSE(server.display().empty());
  std::string saved = std::getenv("DISPLAY");
  setenv("DISPLAY", server.display().c_str(), 1);
  std::unique_ptr<Driver> driver = X11Driver::open();
  // Restored before the assertion, so a failed open doesn't leave later tests pointing at the
  // private server.
  setenv("DISPLAY", saved.c_str(), 1);
  ASSERT_TRUE(driver);
  RecordingSink sink;
  driver->set_input_sink(&sink);
  SurfaceParams p = top_level(10, 10, 100, 100, u"Doomed");
  SurfaceId id = driver->create_surface(p);
  ASSERT_NE(id, 0u);
  server.stop();
  ::testing::internal::CaptureStderr();
  bool more = true;
  // A wait may first return true for events that had already arrived, so several are allowed. The
  // loop ends at the first false.
  for (int i = 0; i < 10 && more; ++i) more = driver->wait_events();
  // Once the display is lost, each further wait must return false at once, without blocking or
  // adding a second report or message.
  EXPECT_FALSE(driver->wait_events());
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(more);
  EXPECT_EQ(sink.count(Recorded::display_lost), 1);
  EXPECT_NE(said.find("lost the connection to the X display"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  // Everything after the loss is refused quietly, never a crash.
  EXPECT_EQ(driver->create_surface(p), 0u);
  driver->present(id, {}, {});
  driver->destroy_surface(id);
}

}  // namespace
}  // namespace win32
