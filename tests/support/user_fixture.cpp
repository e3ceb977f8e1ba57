/*
 * Lets a test script a window procedure and read the resulting messages as text. The create
 * functions register the class on first use, so a test that wants other class styles registers
 * before its first window. Messages then reach the test's handler through scripted_proc, and SetUp
 * and TearDown both clear that handler so that no script carries over.
 */
#include "support/user_fixture.h"

#include <algorithm>

namespace user_test {
namespace {

// A window procedure is a plain function and can capture nothing, so the script lives in one
// process-wide slot shared by the windows of the class.
Handler& current_handler() {
  static Handler handler;
  return handler;
}

}  // namespace

LRESULT CALLBACK scripted_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (current_handler()) return current_handler()(hwnd, message, wparam, lparam);
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void set_handler(Handler handler) { current_handler() = std::move(handler); }

std::vector<std::string> sequence(const win32::testing::MessageRecorder& log, const Names& names,
                                  const std::vector<UINT>& ignore) {
  std::vector<std::string> out;
  for (const win32::testing::LoggedMessage& m : log.messages()) {
    if (std::find(ignore.begin(), ignore.end(), m.message) != ignore.end()) continue;
    std::string who = "?";
    // There is no break here: when a window is listed twice, its last name wins.
    for (const auto& [hwnd, name] : names)
      if (hwnd == m.hwnd) who = name;
    out.push_back(who + " " + win32::testing::message_name(m.message));
  }
  return out;
}

void UserLayerTest::SetUp() {
  set_handler(nullptr);
  win32::testing::use_headless(screen_width, screen_height, dpi);
}

void UserLayerTest::TearDown() {
  EXPECT_EQ(win32::testing::live_windows(), 0u) << "a test left windows alive";
  EXPECT_EQ(win32::testing::live_menus(), 0u) << "a test left menus alive";
  EXPECT_EQ(win32::testing::gdi_live_objects(), win32::testing::GdiCounts{}) << "a test left GDI objects alive";
  // The handler may refer to locals of the finished test body, so it is dropped before the layer
  // is reset.
  set_handler(nullptr);
  win32::testing::reset_layer();
}

ATOM UserLayerTest::register_test_class(UINT style, HBRUSH background) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = scripted_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = test_class;
  ATOM atom = RegisterClassExW(&wc);
  // A failed registration leaves this false, so the next create call tries again.
  registered_ = atom != 0;
  return atom;
}

HWND UserLayerTest::create_top(DWORD style, int x, int y, int width, int height, HWND owner) {
  if (!registered_) register_test_class();
  return CreateWindowExW(0, test_class, u"Test window", style, x, y, width, height, owner, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

HWND UserLayerTest::create_child(HWND parent, int id, DWORD style, RECT at) {
  if (!registered_) register_test_class();
  // For a child window the menu argument carries its id. The default rectangle 10,10,110,40
  // becomes a size of 100 by 30.
  return CreateWindowExW(0, test_class, u"child", style, at.left, at.top, at.right - at.left, at.bottom - at.top,
                         parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), GetModuleHandleW(nullptr),
                         nullptr);
}

}  // namespace user_test
