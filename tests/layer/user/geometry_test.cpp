// Frame metrics at the DPI the process sees, window and client rectangles, SetWindowPos,
// and the screen metrics that come from the driver.
#include <gtest/gtest.h>

#include "gdi/process_dpi.h"
#include "support/user_fixture.h"

namespace {

using namespace win32::testing;
using user_test::UserLayerTest;

// Compares frame sizes, window and client rectangles and screen metrics with exact pixel values.
// The frame cases need no window: their fixture sets up a headless display at the DPI of the case
// and resets the layer afterwards, while the two Metrics tests do both for themselves. The other
// tests create windows and often compare what the window functions report with the surface the
// driver holds. In each case the grow field is positive outwards on every side.
struct AdjustCase {
  const char* name;
  DWORD style;
  DWORD ex_style;
  int dpi;  // the display's; the process is made DPI-aware when it is not 96
  RECT grow;  // how far each side moves out
};

class AdjustWindowRectCase : public ::testing::TestWithParam<AdjustCase> {
 protected:
  void SetUp() override { use_headless(1920, 1080, GetParam().dpi); }
  void TearDown() override { reset_layer(); }
};

TEST_P(AdjustWindowRectCase, GrowsTheClientRectangleByTheFrame) {
  const AdjustCase& c = GetParam();
  // Without this call the process would go on seeing 96 DPI metrics whatever the display has, and
  // the 120 and 144 cases would get the wrong frame.
  if (c.dpi != 96) SetProcessDPIAware();
  RECT r{100, 200, 600, 850};
  ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, FALSE, c.ex_style));
  // Left and top move towards smaller coordinates, so the subtraction is turned round for them.
  // For captioned_96 the result is {93, 170, 607, 857}, which gives 7, 30, 7 and 7.
  EXPECT_EQ(100 - r.left, c.grow.left);
  EXPECT_EQ(200 - r.top, c.grow.top);
  EXPECT_EQ(r.right - 600, c.grow.right);
  EXPECT_EQ(r.bottom - 850, c.grow.bottom);
}

constexpr DWORD main_style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// The captioned numbers follow from the metrics checked further down. At 96 DPI a side is 3 + 4 =
// 7 and the top adds the caption, 23 + 7 = 30; at 144 DPI they are 5 + 6 = 11 and 35 + 11 = 46.
INSTANTIATE_TEST_SUITE_P(
    Styles, AdjustWindowRectCase,
    ::testing::Values(AdjustCase{"captioned_96", main_style, 0, 96, {7, 30, 7, 7}},
                      AdjustCase{"captioned_144", main_style, 0, 144, {11, 46, 11, 11}},
                      AdjustCase{"captioned_120", main_style, 0, 120, {9, 38, 9, 9}},
                      AdjustCase{"sizable_96", WS_OVERLAPPEDWINDOW, 0, 96, {8, 31, 8, 8}},
                      AdjustCase{"bordered_popup", WS_POPUP | WS_BORDER, 0, 96, {1, 1, 1, 1}},
                      AdjustCase{"bare_popup", WS_POPUP, 0, 96, {0, 0, 0, 0}},
                      AdjustCase{"client_edge", WS_POPUP, WS_EX_CLIENTEDGE, 96, {2, 2, 2, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Metrics, ScreenSizeComesFromTheDriverAndFramesFromTheProcessDpi) {
  use_headless(1280, 720, 144);
  // The screen size is given as the driver has it and is not scaled, although the process is still
  // unaware of the 144 DPI.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 720);
  // Until the process asks for awareness it sees 96 DPI metrics.
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 23);
  EXPECT_EQ(GetSystemMetrics(SM_CXFIXEDFRAME), 3);
  EXPECT_EQ(GetSystemMetrics(SM_CXPADDEDBORDER), 4);
  EXPECT_EQ(win32::effective_dpi(), 96);
  EXPECT_TRUE(SetProcessDPIAware());
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 35);
  EXPECT_EQ(GetSystemMetrics(SM_CXFIXEDFRAME), 5);
  EXPECT_EQ(GetSystemMetrics(SM_CXPADDEDBORDER), 6);
  EXPECT_EQ(win32::effective_dpi(), 144);
  // A new session forgets the awareness.
  use_headless(1280, 720, 144);
  EXPECT_EQ(win32::effective_dpi(), 96);
  // A plain TEST has no fixture to clean up, so the layer is reset here for the tests that follow.
  reset_layer();
}

TEST(Metrics, SetProcessDpiAwareIsFoundThroughGetProcAddress) {
  use_headless(1920, 1080, 120);
  using Fn = BOOL(WINAPI*)();
  // GetProcAddress returns a generic function pointer, which goes through void* before it becomes
  // the real signature.
  auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(u"user32.dll"),
                                                                         "SetProcessDPIAware")));
  ASSERT_NE(fn, nullptr);
  EXPECT_TRUE(fn());
  EXPECT_EQ(win32::effective_dpi(), 120);
  reset_layer();
}

class GeometryTest : public UserLayerTest {};

TEST_F(GeometryTest, TheClientAreaSitsInsideTheFrame) {
  RECT want{0, 0, 500, 650};
  // The wanted client area turns into {-7, -30, 507, 657}, so the window is created 514 wide and
  // 687 high and its client area must come out as 500 by 650.
  AdjustWindowRect(&want, main_style, FALSE);
  HWND hwnd = create_top(main_style, 40, 50, want.right - want.left, want.bottom - want.top);
  RECT window{}, client{};
  ASSERT_TRUE(GetWindowRect(hwnd, &window));
  ASSERT_TRUE(GetClientRect(hwnd, &client));
  EXPECT_EQ(window.left, 40);
  EXPECT_EQ(window.top, 50);
  EXPECT_EQ(client.left, 0);
  EXPECT_EQ(client.top, 0);
  EXPECT_EQ(client.right, 500);
  EXPECT_EQ(client.bottom, 650);
  std::optional<SurfaceInfo> surface = surface_of(hwnd);
  ASSERT_TRUE(surface.has_value());
  EXPECT_EQ(surface->frame.left, 40);
  // The surface keeps its client rectangle in screen coordinates: 40 + 7 = 47 across and 50 + 30 =
  // 80 down.
  EXPECT_EQ(surface->client.left, 47);
  EXPECT_EQ(surface->client.top, 80);
  EXPECT_EQ(surface->client.right - surface->client.left, 500);
  DestroyWindow(hwnd);
}

TEST_F(GeometryTest, AChildsWindowRectIsOnTheScreen) {
  HWND parent = create_top(main_style, 100, 100, 400, 300);
  HWND child = create_child(parent, 1, WS_CHILD | WS_VISIBLE, RECT{10, 20, 60, 40});
  RECT r{};
  ASSERT_TRUE(GetWindowRect(child, &r));
  // The parent's position, its frame and the child's offset in the client area add up to 117
  // across, and to 150 down on the next line.
  EXPECT_EQ(r.left, 100 + 7 + 10);
  EXPECT_EQ(r.top, 100 + 30 + 20);
  EXPECT_EQ(r.right - r.left, 50);
  ASSERT_TRUE(GetClientRect(child, &r));
  EXPECT_EQ(r.right, 50);
  EXPECT_EQ(r.bottom, 20);
  DestroyWindow(parent);
}

struct PosCase {
  const char* name;
  UINT flags;
  RECT expected;  // window rectangle after SetWindowPos(hwnd, 0, 300, 200, 120, 90, flags)
  std::vector<UINT> reported;  // of WM_SIZE and WM_MOVE
};

// Each case starts from the same shown window at (10, 20), 400 by 300, so a part that the flags
// hold back must keep those values.
class SetWindowPosCase : public UserLayerTest, public ::testing::WithParamInterface<PosCase> {};

TEST_P(SetWindowPosCase, ChangesOnlyWhatTheFlagsAllow) {
  HWND hwnd = create_top(main_style, 10, 20, 400, 300);
  ShowWindow(hwnd, SW_SHOW);
  auto log = record_messages();
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 300, 200, 120, 90, GetParam().flags));
  RECT r{};
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, GetParam().expected.left);
  EXPECT_EQ(r.top, GetParam().expected.top);
  EXPECT_EQ(r.right, GetParam().expected.right);
  EXPECT_EQ(r.bottom, GetParam().expected.bottom);
  std::vector<UINT> reported;
  // Other messages are dropped from the comparison, which is about whether size and position are
  // reported and in which order.
  for (UINT m : log.ids())
    if (m == WM_SIZE || m == WM_MOVE) reported.push_back(m);
  EXPECT_EQ(reported, GetParam().reported);
  // The driver's surface has to follow the window, not just the rectangle that GetWindowRect
  // answers.
  EXPECT_EQ(surface_of(hwnd)->frame.left, r.left);
  EXPECT_EQ(surface_of(hwnd)->frame.right, r.right);
  DestroyWindow(hwnd);
}

// With move_only the old size stays, so the right edge is 300 + 400 = 700 and the bottom 200 + 300
// = 500. With size_only the old corner stays, giving 10 + 120 = 130 and 20 + 90 = 110. When both
// change, WM_SIZE comes before WM_MOVE.
INSTANTIATE_TEST_SUITE_P(
    Flags, SetWindowPosCase,
    ::testing::Values(PosCase{"move_only", SWP_NOSIZE | SWP_NOZORDER, {300, 200, 700, 500}, {WM_MOVE}},
                      PosCase{"size_only", SWP_NOMOVE | SWP_NOZORDER, {10, 20, 130, 110}, {WM_SIZE}},
                      PosCase{"both", SWP_NOZORDER | SWP_NOACTIVATE, {300, 200, 420, 290}, {WM_SIZE, WM_MOVE}},
                      PosCase{"neither", SWP_NOSIZE | SWP_NOMOVE, {10, 20, 410, 320}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeometryTest, WindowLongsKeepWhatTheyAreGiven) {
  HWND parent = create_top();
  HWND child = create_child(parent, 77, WS_CHILD);
  EXPECT_EQ(GetWindowLongPtrW(parent, GWLP_USERDATA), 0);
  // The setter returns the previous value, so the first call answers 0 and the second 1234.
  EXPECT_EQ(SetWindowLongPtrW(parent, GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(SetWindowLongPtrW(parent, GWLP_USERDATA, 5678), 1234);
  EXPECT_EQ(GetWindowLongPtrW(parent, GWLP_USERDATA), 5678);
  EXPECT_EQ(GetWindowLongPtrW(child, GWLP_ID), 77);
  EXPECT_EQ(GetWindowLongPtrW(child, GWL_STYLE) & WS_CHILD, LONG_PTR(WS_CHILD));
  EXPECT_EQ(GetWindowLongPtrW(parent, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&user_test::scripted_proc));
  // Zero is also a valid answer, as the first check shows, so the last error is what tells a bad
  // index from an empty slot.
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtrW(parent, -100), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_INDEX));
  // A replaced procedure receives the window's messages from then on.
  static int calls = 0;
  // The counter is static because a lambda used as a WNDPROC cannot capture. It therefore keeps
  // its value if the test is repeated in one process, and is reset here.
  calls = 0;
  WNDPROC counting = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    ++calls;
    return DefWindowProcW(h, m, w, l);
  };
  LONG_PTR old = SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(counting));
  EXPECT_EQ(old, reinterpret_cast<LONG_PTR>(&user_test::scripted_proc));
  // SendMessageW returns after the procedure has run, so the count can be checked at once without
  // pumping.
  SendMessageW(parent, WM_NULL, 0, 0);
  EXPECT_EQ(calls, 1);
  DestroyWindow(parent);
}

TEST_F(GeometryTest, TextGoesThroughTheMessagesAndReachesTheDriver) {
  HWND hwnd = create_top();
  EXPECT_TRUE(SetWindowTextW(hwnd, u"A new title"));
  WCHAR buffer[6];
  // A buffer of 6 holds five characters and the terminator. The text is cut to fit, and the
  // returned length leaves the terminator out.
  EXPECT_EQ(GetWindowTextW(hwnd, buffer, 6), 5);
  EXPECT_EQ(std::u16string(buffer), u"A new");
  // The full length of 11 shows that the short read above did not shorten the stored text.
  EXPECT_EQ(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0), 11);
  EXPECT_EQ(surface_of(hwnd)->title, u"A new title");
  DestroyWindow(hwnd);
}

}  // namespace
