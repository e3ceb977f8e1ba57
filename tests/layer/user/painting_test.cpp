// Invalidation and the paint cycle: the update region, WM_PAINT generated from it,
// BeginPaint's erase and rectangle, EndPaint presenting what was painted, UpdateWindow,
// and window DCs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "support/user_fixture.h"

namespace {

using namespace win32::testing;
using user_test::sequence;
using user_test::set_handler;
using user_test::UserLayerTest;

// A memory DC holding a bitmap the size of a window's client area, as a double-buffered
// repaint makes one; freed, bitmap deselected first, when it goes.
class ClientBitmap {
 public:
  ClientBitmap(HDC window, RECT client) : memory_(CreateCompatibleDC(window)) { make(window, client); }
  ~ClientBitmap() {
    drop();
    DeleteDC(memory_);
  }
  ClientBitmap(const ClientBitmap&) = delete;
  ClientBitmap& operator=(const ClientBitmap&) = delete;

  HDC dc() const { return memory_; }
  // A new bitmap of the client area's present size in place of the old one.
  void remake(HDC window, RECT client) {
    drop();
    make(window, client);
  }
  // The whole bitmap onto the whole client area.
  BOOL copy_onto(HDC window) const {
    return BitBlt(window, 0, 0, client_.right, client_.bottom, memory_, 0, 0, SRCCOPY);
  }

 private:
  void make(HDC window, RECT client) {
    client_ = client;
    bitmap_ = CreateCompatibleBitmap(window, client.right, client.bottom);
    previous_ = SelectObject(memory_, bitmap_);
  }
  void drop() {
    SelectObject(memory_, previous_);
    DeleteObject(bitmap_);
  }
  HDC memory_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  RECT client_{};
};

class PaintingTest : public UserLayerTest {
 protected:
  // A shown window whose first paint has happened, so each test starts with nothing to do.
  HWND shown_window(HBRUSH background = nullptr) {
    register_test_class(0, background);
    HWND hwnd = create_top();
    ShowWindow(hwnd, SW_SHOW);
    pump();
    return hwnd;
  }
  // Runs the program's loop until it would sleep, once; `asleep` runs where it waits.
  static void sleep_once(const std::function<void()>& asleep) {
    bool slept = false;
    on_idle([&] {
      if (slept) return false;
      slept = true;
      asleep();
      PostQuitMessage(0);
      return true;
    });
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    on_idle(nullptr);
    EXPECT_TRUE(slept);
  }
  // Every WM_PAINT from now on draws through a whole-window bitmap, as a double-buffered
  // repaint does: the bitmap, black when new, is filled with `fill()`'s brush and handed to
  // `act` before it is deleted and the paint ends.
  using BitmapAct = std::function<void(HWND, HDC window, const ClientBitmap&)>;
  static void paint_through_bitmap(std::function<HBRUSH()> fill, BitmapAct act) {
    set_handler([fill, act](HWND h, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
      if (message != WM_PAINT) return DefWindowProcW(h, message, wparam, lparam);
      PAINTSTRUCT ps;
      HDC window = BeginPaint(h, &ps);
      RECT client{};
      GetClientRect(h, &client);
      {
        ClientBitmap buffer(window, client);
        EXPECT_EQ(dc_pixel(buffer.dc(), 30, 30), RGB(0, 0, 0));
        FillRect(buffer.dc(), &client, fill());
        act(h, window, buffer);
      }
      EndPaint(h, &ps);
      return 0;
    });
  }
};

TEST_F(PaintingTest, InvalidationAccumulatesAndOnePaintCoversItsBounds) {
  RECT painted{};
  BOOL erase_asked = -1;
  set_handler([&](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    if (message == WM_PAINT) {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      painted = ps.rcPaint;
      erase_asked = ps.fErase;
      EndPaint(hwnd, &ps);
      return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  });
  HWND hwnd = shown_window();
  RECT a{10, 10, 20, 20}, b{50, 5, 60, 30};
  InvalidateRect(hwnd, &a, FALSE);
  InvalidateRect(hwnd, &b, TRUE);
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
  EXPECT_EQ(update.left, 10);
  EXPECT_EQ(update.top, 5);
  EXPECT_EQ(update.right, 60);
  EXPECT_EQ(update.bottom, 30);
  auto log = record_messages(hwnd);
  pump();
  // One WM_PAINT; the pending erase was asked for by the second call and DefWindowProcW,
  // with no class brush, did not erase, so fErase tells the procedure to do it.
  EXPECT_EQ(log.ids(), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
  EXPECT_EQ(painted.left, 10);
  EXPECT_EQ(painted.bottom, 30);
  EXPECT_EQ(erase_asked, TRUE);
  EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
  DestroyWindow(hwnd);
}

TEST_F(PaintingTest, NullRectangleInvalidatesTheWholeClientWithoutErase) {
  HWND hwnd = shown_window();
  InvalidateRect(hwnd, nullptr, FALSE);
  RECT update{}, client{};
  GetUpdateRect(hwnd, &update, FALSE);
  GetClientRect(hwnd, &client);
  EXPECT_EQ(update.right, client.right);
  EXPECT_EQ(update.bottom, client.bottom);
  auto log = record_messages(hwnd);
  pump();
  EXPECT_EQ(log.ids(), (std::vector<UINT>{WM_PAINT}));
  DestroyWindow(hwnd);
}

TEST_F(PaintingTest, ValidateRectEmptiesTheRegionSoNoPaintComes) {
  HWND hwnd = shown_window();
  InvalidateRect(hwnd, nullptr, TRUE);
  ValidateRect(hwnd, nullptr);
  auto log = record_messages(hwnd);
  pump();
  EXPECT_TRUE(log.messages().empty());
  DestroyWindow(hwnd);
}

TEST_F(PaintingTest, DefWindowProcsPaintValidatesSoOnlyOnePaintComes) {
  // DefWindowProcW answers WM_PAINT with a BeginPaint/EndPaint pair; without it the queue
  // would generate the same WM_PAINT again and again.
  HWND hwnd = shown_window();
  InvalidateRect(hwnd, nullptr, FALSE);
  auto log = record_messages(hwnd);
  MSG msg;
  int paints = 0;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) && paints < 5) {
    if (msg.message == WM_PAINT) ++paints;
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(paints, 1);
  DestroyWindow(hwnd);
}

TEST_F(PaintingTest, UpdateWindowSendsWmPaintDirectlyOnlyWhenThereIsSomethingToPaint) {
  HWND hwnd = shown_window();
  auto log = record_messages(hwnd);
  EXPECT_TRUE(UpdateWindow(hwnd));
  EXPECT_TRUE(log.messages().empty());
  InvalidateRect(hwnd, nullptr, FALSE);
  EXPECT_TRUE(UpdateWindow(hwnd));
  ASSERT_EQ(log.ids(), (std::vector<UINT>{WM_PAINT}));
  EXPECT_EQ(log.messages()[0].delivery, Delivery::sent);
  DestroyWindow(hwnd);
}

TEST_F(PaintingTest, HiddenWindowsAreNotPaintedUntilShown) {
  HWND hwnd = create_top();
  InvalidateRect(hwnd, nullptr, FALSE);
  auto log = record_messages(hwnd);
  pump();
  EXPECT_TRUE(log.of(WM_PAINT).empty());
  ShowWindow(hwnd, SW_SHOW);
  pump();
  EXPECT_EQ(log.of(WM_PAINT).size(), 1u);
  DestroyWindow(hwnd);
}

TEST_F(PaintingTest, TheClassBrushErasesAndWhatIsPaintedIsPresented) {
  HWND hwnd = shown_window(reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  std::optional<uint32_t> before = presented_pixel(hwnd, {20, 20});
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(*before, rgb_of(GetSysColor(COLOR_WINDOW)));

  HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
  set_handler([&](HWND h, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    if (message == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT square{10, 10, 30, 30};
      FillRect(dc, &square, red);
      EndPaint(h, &ps);
      return 0;
    }
    return DefWindowProcW(h, message, wparam, lparam);
  });
  RECT area{0, 0, 40, 40};
  InvalidateRect(hwnd, &area, TRUE);
  auto log = record_messages(hwnd);
  pump();
  std::vector<LoggedMessage> erase = log.of(WM_ERASEBKGND);
  ASSERT_EQ(erase.size(), 1u);
  EXPECT_EQ(presented_pixel(hwnd, {20, 20}), 0xC80000u);
  EXPECT_EQ(presented_pixel(hwnd, {35, 35}), rgb_of(GetSysColor(COLOR_WINDOW)));
  EXPECT_FALSE(presented_pixel(hwnd, {-1, 0}).has_value());
  set_handler(nullptr);
  DeleteObject(red);
  DestroyWindow(hwnd);
}

// A bitmap copied whole onto a window hands the window its pixels without a copy; each
// must still keep its own pixels whatever is drawn on the other afterwards.
TEST_F(PaintingTest, ABitmapCopiedWholeOntoAWindowAndTheWindowStaySeparate) {
  HWND hwnd = shown_window();
  RECT client{};
  GetClientRect(hwnd, &client);
  HDC window = GetDC(hwnd);
  auto buffer = std::make_unique<ClientBitmap>(window, client);
  HDC memory = buffer->dc();
  HBRUSH red = CreateSolidBrush(RGB(200, 0, 0)), yellow = CreateSolidBrush(RGB(230, 230, 0)),
         green = CreateSolidBrush(RGB(0, 150, 0));
  RECT square{30, 30, 40, 40};

  FillRect(memory, &client, red);
  ASSERT_TRUE(buffer->copy_onto(window));
  FillRect(memory, &client, yellow);  // the bitmap changes, the window does not
  ReleaseDC(hwnd, window);
  pump();
  EXPECT_EQ(presented_pixel(hwnd, {20, 20}), 0xC80000u);
  EXPECT_EQ(dc_pixel(memory, 20, 20), RGB(230, 230, 0));

  window = GetDC(hwnd);
  ASSERT_TRUE(buffer->copy_onto(window));
  FillRect(window, &square, green);  // the window changes, the bitmap does not
  EXPECT_EQ(dc_pixel(memory, 35, 35), RGB(230, 230, 0));
  ReleaseDC(hwnd, window);
  pump();
  EXPECT_EQ(presented_pixel(hwnd, {35, 35}), 0x009600u);
  EXPECT_EQ(presented_pixel(hwnd, {20, 20}), 0xE6E600u);

  // Copied whole again and deleted at once, as a repaint does: the window keeps the picture.
  window = GetDC(hwnd);
  FillRect(memory, &client, red);
  ASSERT_TRUE(buffer->copy_onto(window));
  buffer.reset();
  FillRect(window, &square, green);
  ReleaseDC(hwnd, window);
  InvalidateRect(hwnd, nullptr, FALSE);
  ValidateRect(hwnd, nullptr);
  pump();
  EXPECT_EQ(presented_pixel(hwnd, {20, 20}), 0xC80000u);
  EXPECT_EQ(presented_pixel(hwnd, {35, 35}), 0x009600u);
  for (HBRUSH b : {red, yellow, green}) DeleteObject(b);
  DestroyWindow(hwnd);
}

TEST_F(PaintingTest, ABitmapCopiedWholeKeepsItsPixelsWhenTheWindowIsResizedOrDestroyed) {
  HWND hwnd = shown_window();
  RECT client{};
  GetClientRect(hwnd, &client);
  HDC window = GetDC(hwnd);
  ClientBitmap buffer(window, client);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 180)), green = CreateSolidBrush(RGB(0, 150, 0));
  FillRect(buffer.dc(), &client, blue);
  ASSERT_TRUE(buffer.copy_onto(window));
  ReleaseDC(hwnd, window);

  // A larger window takes a new image that starts from the old one; drawing on it leaves
  // the bitmap alone.
  SetWindowPos(hwnd, nullptr, 0, 0, client.right + 120, client.bottom + 80, SWP_NOMOVE | SWP_NOZORDER);
  window = GetDC(hwnd);
  RECT all{0, 0, client.right + 120, client.bottom + 80};
  FillRect(window, &all, green);
  ReleaseDC(hwnd, window);
  EXPECT_EQ(dc_pixel(buffer.dc(), 10, 10), RGB(0, 0, 180));

  window = GetDC(hwnd);
  GetClientRect(hwnd, &client);
  buffer.remake(window, client);
  FillRect(buffer.dc(), &client, blue);
  ASSERT_TRUE(buffer.copy_onto(window));
  ReleaseDC(hwnd, window);
  DestroyWindow(hwnd);  // the window's image goes while the bitmap still lends it
  EXPECT_EQ(dc_pixel(buffer.dc(), client.right - 1, client.bottom - 1), RGB(0, 0, 180));

  DeleteObject(blue);
  DeleteObject(green);
}

// A whole repaint's window-sized bitmap is drawn in the window's own image while the
// window's pixels wait in the display's last present. Whatever the paint does instead of
// copying the bitmap whole, the window and the bitmap each keep their own pixels.
TEST_F(PaintingTest, ARepaintsBitmapAndTheWindowKeepTheirOwnPixels) {
  constexpr uint32_t red = 0xC80000u, blue = 0x0000B4u, green = 0x009600u;
  struct Probe {
    POINT at;
    uint32_t presented;
  };
  struct Case {
    const char* name;
    std::function<void(HWND, HDC window, const ClientBitmap&)> act;
    std::vector<Probe> probes;
  };
  HBRUSH red_brush = CreateSolidBrush(RGB(200, 0, 0)), blue_brush = CreateSolidBrush(RGB(0, 0, 180)),
         green_brush = CreateSolidBrush(RGB(0, 150, 0));
  const RECT square{10, 10, 20, 20};
  bool grown = false;
  LONG client_width = 0;
  {
    HWND probe = shown_window();
    RECT client{};
    GetClientRect(probe, &client);
    client_width = client.right;
    DestroyWindow(probe);
  }
  const std::vector<Case> cases = {
      {"deleted uncopied", [](HWND, HDC, const ClientBitmap&) {}, {{{30, 30}, red}}},
      {"copied whole", [](HWND, HDC window, const ClientBitmap& b) { EXPECT_TRUE(b.copy_onto(window)); },
       {{{30, 30}, blue}}},
      {"copied in part",
       [](HWND, HDC window, const ClientBitmap& b) { EXPECT_TRUE(BitBlt(window, 10, 10, 10, 10, b.dc(), 10, 10, SRCCOPY)); },
       {{{15, 15}, blue}, {{30, 30}, red}}},
      {"window drawn on",
       [&](HWND, HDC window, const ClientBitmap& b) {
         FillRect(window, &square, green_brush);
         EXPECT_EQ(dc_pixel(b.dc(), 15, 15), RGB(0, 0, 180));
       },
       {{{15, 15}, green}, {{30, 30}, red}}},
      {"window read through another DC",
       [](HWND hwnd, HDC, const ClientBitmap&) {
         HDC other = GetDC(hwnd);
         EXPECT_EQ(dc_pixel(other, 30, 30), RGB(200, 0, 0));
         ReleaseDC(hwnd, other);
       },
       {{{30, 30}, red}}},
      {"window grown",
       [&](HWND hwnd, HDC, const ClientBitmap&) {
         if (grown) return;
         grown = true;
         RECT frame{};
         GetWindowRect(hwnd, &frame);
         SetWindowPos(hwnd, nullptr, 0, 0, frame.right - frame.left + 40, frame.bottom - frame.top + 40,
                      SWP_NOMOVE | SWP_NOZORDER);
       },
       {{{30, 30}, red}, {{client_width + 20, 30}, rgb_of(GetSysColor(COLOR_WINDOW))}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool first = true;
    paint_through_bitmap([&] { return first ? red_brush : blue_brush; },
                         [&](HWND h, HDC window, const ClientBitmap& buffer) {
                           if (first)
                             EXPECT_TRUE(buffer.copy_onto(window));
                           else
                             c.act(h, window, buffer);
                         });
    HWND hwnd = shown_window();
    first = false;
    InvalidateRect(hwnd, nullptr, FALSE);
    pump();
    for (const Probe& p : c.probes) EXPECT_EQ(presented_pixel(hwnd, p.at), p.presented) << p.at.x << "," << p.at.y;
    HDC window = GetDC(hwnd);
    for (const Probe& p : c.probes) EXPECT_EQ(rgb_of(dc_pixel(window, int(p.at.x), int(p.at.y))), p.presented);
    ReleaseDC(hwnd, window);
    set_handler(nullptr);
    DestroyWindow(hwnd);
  }
  for (HBRUSH b : {red_brush, blue_brush, green_brush}) DeleteObject(b);
}

// A new window's image is painted its window colour only when something needs it; a first
// paint that makes a whole-window bitmap and never copies it still shows that colour.
TEST_F(PaintingTest, AFirstPaintThatCopiesNothingShowsTheWindowColour) {
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 180));
  paint_through_bitmap([&] { return blue; }, [](HWND, HDC, const ClientBitmap&) {});
  HWND hwnd = shown_window();
  EXPECT_EQ(presented_pixel(hwnd, {30, 30}), rgb_of(GetSysColor(COLOR_WINDOW)));
  HDC window = GetDC(hwnd);
  EXPECT_EQ(dc_pixel(window, 30, 30), GetSysColor(COLOR_WINDOW));
  ReleaseDC(hwnd, window);
  set_handler(nullptr);
  DestroyWindow(hwnd);
  DeleteObject(blue);
}

// A tray program sleeps most of its life: a window whose pixels a display server holds
// gives its image back while the loop sleeps, and has its pixels again whatever it does
// next. Where the display's copy is in the program's own memory nothing is given back.
TEST_F(PaintingTest, ASleepingWindowGivesBackItsImageAndKeepsItsPixels) {
  constexpr uint32_t red = 0xC80000u, blue = 0x0000B4u;
  presented_pixels_elsewhere(true);
  HBRUSH red_brush = CreateSolidBrush(RGB(200, 0, 0)), blue_brush = CreateSolidBrush(RGB(0, 0, 180));
  struct Probe {
    POINT at;
    uint32_t pixel;
  };
  struct Case {
    const char* name;
    std::function<void(HWND)> act;
    std::vector<Probe> probes;
  };
  const std::vector<Case> cases = {
      {"only read", [](HWND) {}, {{{30, 30}, red}}},
      {"repainted through a bitmap",
       [](HWND hwnd) {
         InvalidateRect(hwnd, nullptr, FALSE);
         pump();
       },
       {{{30, 30}, blue}}},
      {"drawn on in part",
       [&](HWND hwnd) {
         HDC window = GetDC(hwnd);
         const RECT square{10, 10, 20, 20};
         FillRect(window, &square, blue_brush);
         ReleaseDC(hwnd, window);
         pump();
       },
       {{{15, 15}, blue}, {{30, 30}, red}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool first = true;
    paint_through_bitmap([&] { return first ? red_brush : blue_brush; },
                         [](HWND, HDC window, const ClientBitmap& buffer) { EXPECT_TRUE(buffer.copy_onto(window)); });
    HWND hwnd = shown_window();
    first = false;
    ASSERT_TRUE(holds_window_image(hwnd));
    sleep_once([&] { EXPECT_FALSE(holds_window_image(hwnd)) << "the image is given back before the loop sleeps"; });
    c.act(hwnd);
    for (const Probe& p : c.probes) EXPECT_EQ(presented_pixel(hwnd, p.at), p.pixel) << p.at.x << "," << p.at.y;
    HDC window = GetDC(hwnd);
    for (const Probe& p : c.probes) EXPECT_EQ(rgb_of(dc_pixel(window, int(p.at.x), int(p.at.y))), p.pixel);
    ReleaseDC(hwnd, window);
    set_handler(nullptr);
    DestroyWindow(hwnd);
  }
  for (HBRUSH b : {red_brush, blue_brush}) DeleteObject(b);
}

TEST_F(PaintingTest, AWindowKeepsItsImageWhenTheDisplaysCopyIsInTheProgram) {
  paint_through_bitmap([] { return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)); },
                       [](HWND, HDC window, const ClientBitmap& buffer) { EXPECT_TRUE(buffer.copy_onto(window)); });
  HWND hwnd = shown_window();
  sleep_once([&] { EXPECT_TRUE(holds_window_image(hwnd)); });
  set_handler(nullptr);
  DestroyWindow(hwnd);
}

TEST_F(PaintingTest, EraseBackgroundAnswersWhetherItErased) {
  register_test_class(0, nullptr);
  HWND bare = create_top();
  HDC dc = GetDC(bare);
  EXPECT_EQ(DefWindowProcW(bare, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 0);
  ReleaseDC(bare, dc);
  DestroyWindow(bare);
  UnregisterClassW(user_test::test_class, nullptr);
  register_test_class(0, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  HWND brushed = create_top();
  // A hidden window's DC draws nowhere; a shown one's reaches its image.
  ShowWindow(brushed, SW_SHOWNA);
  dc = GetDC(brushed);
  EXPECT_EQ(DefWindowProcW(brushed, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
  EXPECT_EQ(dc_pixel(dc, 3, 3), GetSysColor(COLOR_BTNFACE));
  ReleaseDC(brushed, dc);
  DestroyWindow(brushed);
}

TEST_F(PaintingTest, GetDcOfTheScreenAndOfAWindowAreReleasedByReleaseDc) {
  HWND hwnd = shown_window();
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(gdi_live_objects().dcs, 1u);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  HDC window = GetDC(hwnd);
  ASSERT_NE(window, nullptr);
  RECT clip{}, client{};
  EXPECT_EQ(GetClipBox(window, &clip), SIMPLEREGION);
  GetClientRect(hwnd, &client);
  EXPECT_EQ(clip.right, client.right);
  EXPECT_EQ(clip.bottom, client.bottom);
  // Released against another window, it stays alive.
  HWND other = create_top();
  EXPECT_EQ(ReleaseDC(other, window), 0);
  EXPECT_EQ(ReleaseDC(hwnd, window), 1);
  EXPECT_EQ(ReleaseDC(hwnd, window), 0);
  EXPECT_EQ(gdi_live_objects().dcs, 0u);
  DestroyWindow(other);
  DestroyWindow(hwnd);
}

TEST_F(PaintingTest, ADcHeldAcrossAResizeOrTheWindowsDestructionStaysSafe) {
  HWND hwnd = shown_window();
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  RECT r{0, 0, 50, 50};
  HDC dc = GetDC(hwnd);
  SetWindowPos(hwnd, nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
  FillRect(dc, &r, brush);
  EXPECT_EQ(dc_pixel(dc, 10, 10), RGB(1, 2, 3));
  EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
  dc = GetDC(hwnd);
  DestroyWindow(hwnd);
  FillRect(dc, &r, brush);
  EXPECT_EQ(dc_pixel(dc, 10, 10), RGB(1, 2, 3));
  EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
  DeleteObject(brush);
  EXPECT_EQ(gdi_live_objects(), GdiCounts{});
}

TEST_F(PaintingTest, BeginPaintClipsToTheUpdateBounds) {
  RECT clip{};
  set_handler([&](HWND h, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    if (message == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      GetClipBox(dc, &clip);
      EndPaint(h, &ps);
      return 0;
    }
    return DefWindowProcW(h, message, wparam, lparam);
  });
  HWND hwnd = shown_window();
  RECT part{30, 40, 70, 90};
  InvalidateRect(hwnd, &part, FALSE);
  pump();
  EXPECT_EQ(clip.left, 30);
  EXPECT_EQ(clip.top, 40);
  EXPECT_EQ(clip.right, 70);
  EXPECT_EQ(clip.bottom, 90);
  DestroyWindow(hwnd);
}

TEST_F(PaintingTest, ChildrenPaintAfterTheirParentIntoTheSameImage) {
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  HWND parent = nullptr;
  set_handler([&](HWND h, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    if (message == WM_PAINT && h != parent) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT all{0, 0, 100, 100};
      FillRect(dc, &all, blue);
      EndPaint(h, &ps);
      return 0;
    }
    return DefWindowProcW(h, message, wparam, lparam);
  });
  register_test_class(0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  parent = create_top();
  HWND child = create_child(parent, 1, WS_CHILD | WS_VISIBLE, RECT{20, 20, 40, 40});
  auto log = record_messages();
  ShowWindow(parent, SW_SHOW);
  pump();
  std::vector<HWND> painted;
  for (const LoggedMessage& m : log.of(WM_PAINT)) painted.push_back(m.hwnd);
  EXPECT_EQ(painted, (std::vector<HWND>{parent, child}));
  // The child's fill stays inside the child.
  EXPECT_EQ(presented_pixel(parent, {25, 25}), 0x0000FFu);
  EXPECT_EQ(presented_pixel(child, {0, 0}), 0x0000FFu);
  EXPECT_EQ(presented_pixel(parent, {45, 25}), 0xFFFFFFu);
  EXPECT_EQ(presented_pixel(parent, {19, 19}), 0xFFFFFFu);
  set_handler(nullptr);
  DestroyWindow(parent);
  DeleteObject(blue);
}

}  // namespace
