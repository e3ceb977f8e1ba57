// Every call that takes a window handle refuses a null, destroyed or foreign one the way
// the platform does: its failure value and ERROR_INVALID_WINDOW_HANDLE, never a crash.
#include <gtest/gtest.h>

#include <functional>

#include "support/user_fixture.h"

namespace {

using namespace win32::testing;
using user_test::UserLayerTest;

// Runs a table of window calls on handles that name no live window, and checks both the failure
// value and the last error. Each entry hides its call's own way of failing, be it FALSE, null, 0
// or -1, behind one bool. The parameterized test picks an entry by index and tries a destroyed
// window and a menu's handle, while a separate test tries null on a few entries found by name.
struct Call {
  const char* name;
  std::function<bool(HWND)> fails;  // runs the call and answers whether it gave its failure value
};

// Entries with "h == nullptr" accept null, which is legal for them: GetDC then means the screen,
// and GetMessageW any window. Where the failure value is also an ordinary answer, as with
// GetParent, the last error is the real evidence. GetWindowTextW must also empty its buffer, which
// starts as "abc".
std::vector<Call> calls() {
  return {
      {"DestroyWindow", [](HWND h) { return !DestroyWindow(h); }},
      {"ShowWindow", [](HWND h) { return !ShowWindow(h, SW_SHOW); }},
      {"UpdateWindow", [](HWND h) { return !UpdateWindow(h); }},
      {"SetWindowPos", [](HWND h) { return !SetWindowPos(h, nullptr, 1, 1, 1, 1, 0); }},
      {"GetWindowRect", [](HWND h) { RECT r; return !GetWindowRect(h, &r); }},
      {"GetClientRect", [](HWND h) { RECT r; return !GetClientRect(h, &r); }},
      {"GetWindowLongPtrW", [](HWND h) { return GetWindowLongPtrW(h, GWLP_USERDATA) == 0; }},
      {"SetWindowLongPtrW", [](HWND h) { return SetWindowLongPtrW(h, GWLP_USERDATA, 5) == 0; }},
      {"SetWindowTextW", [](HWND h) { return !SetWindowTextW(h, u"x"); }},
      {"GetWindowTextW", [](HWND h) { WCHAR b[4] = u"abc"; return GetWindowTextW(h, b, 4) == 0 && b[0] == 0; }},
      {"PostMessageW", [](HWND h) { return !PostMessageW(h, WM_USER, 0, 0); }},
      {"SendMessageW", [](HWND h) { return SendMessageW(h, WM_GETTEXTLENGTH, 0, 0) == 0; }},
      {"DefWindowProcW", [](HWND h) { return DefWindowProcW(h, WM_GETTEXTLENGTH, 0, 0) == 0; }},
      {"InvalidateRect", [](HWND h) { return !InvalidateRect(h, nullptr, TRUE) || h == nullptr; }},
      {"ValidateRect", [](HWND h) { return !ValidateRect(h, nullptr) || h == nullptr; }},
      {"GetUpdateRect", [](HWND h) { RECT r; return !GetUpdateRect(h, &r, FALSE); }},
      {"BeginPaint", [](HWND h) { PAINTSTRUCT ps; return BeginPaint(h, &ps) == nullptr; }},
      {"GetDC", [](HWND h) { HDC dc = GetDC(h); if (dc) ReleaseDC(h, dc); return dc == nullptr || h == nullptr; }},
      {"SetForegroundWindow", [](HWND h) { return !SetForegroundWindow(h); }},
      {"SetFocus", [](HWND h) { return SetFocus(h) == nullptr; }},
      {"GetParent", [](HWND h) { return GetParent(h) == nullptr; }},
      {"GetDlgItem", [](HWND h) { return GetDlgItem(h, 1) == nullptr; }},
      {"GetMessageW filter", [](HWND h) { MSG m; return GetMessageW(&m, h, 0, 0) == -1 || h == nullptr; }},
      {"TrackPopupMenu", [](HWND h) {
         // A real menu with one item, so that only the window handle can be at fault.
         HMENU menu = CreatePopupMenu();
         AppendMenuW(menu, MF_STRING, 1, u"x");
         BOOL r = TrackPopupMenu(menu, 0, 0, 0, 0, h, nullptr);
         // Runs before the test reads the last error, so a successful DestroyMenu must leave that
         // error untouched.
         DestroyMenu(menu);
         return !r;
       }},
  };
}

class StaleWindowHandle : public UserLayerTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(StaleWindowHandle, IsRefusedWithTheWindowError) {
  // The table is kept in a local because call refers into it; indexing the temporary directly
  // would leave a dangling reference.
  const std::vector<Call> all = calls();
  const Call& call = all[GetParam()];
  HWND parent = create_top();
  HWND stale = create_top();
  DestroyWindow(stale);
  // A menu handle where a window is expected is foreign: another kind in the same table.
  HMENU menu = CreatePopupMenu();
  HWND foreign = reinterpret_cast<HWND>(menu);
  for (HWND bad : {stale, foreign}) {
    // Cleared for each handle, so the second cannot pass on the error set by the first.
    SetLastError(0);
    EXPECT_TRUE(call.fails(bad)) << call.name;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE)) << call.name;
  }
  // The live window is a bystander: no refused call, DestroyWindow included, may have hit it
  // instead.
  EXPECT_TRUE(IsWindow(parent));
  DestroyMenu(menu);
  DestroyWindow(parent);
}

// The range excludes its end, so there is one test per entry and a new entry is picked up by
// itself.
INSTANTIATE_TEST_SUITE_P(Calls, StaleWindowHandle, ::testing::Range(size_t(0), calls().size()),
                         [](const auto& info) {
                           std::string name = calls()[info.param].name;
                           // Test names allow only letters, digits and underscores: "GetMessageW
                           // filter" becomes "GetMessageW_filter".
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(StaleHandles, NullWindowIsRefusedWhereThePlatformRefusesIt) {
  // There is no fixture here, so the test sets up the layer and resets it at the end itself.
  win32::testing::use_headless();
  for (const char* name : {"DestroyWindow", "ShowWindow", "GetWindowRect", "SetForegroundWindow", "BeginPaint"}) {
    for (const Call& call : calls()) {
      // Compared as a string, not as pointers. A name must match its table entry exactly, since
      // one that matches none is passed over without a failure.
      if (std::string(call.name) != name) continue;
      SetLastError(0);
      EXPECT_TRUE(call.fails(nullptr)) << name;
      EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE)) << name;
    }
  }
  win32::testing::reset_layer();
}

}  // namespace
