// The fixture of the layer's window tests: a fresh headless screen per test, a window
// class whose procedure a test can script, and a check at the end that the test left no
// window, menu or GDI object alive.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testing/gdi_testing.h"
#include "testing/user_testing.h"

namespace user_test {

using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// The class every test window belongs to; its procedure calls the test's handler, or
// DefWindowProcW when there is none.
inline constexpr const WCHAR* test_class = u"Vistrel.Test";
LRESULT CALLBACK scripted_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
void set_handler(Handler handler);

// A log as "name MESSAGE" lines, with each window named by the test, for comparing whole
// sequences in one readable expectation. Windows without a name print as "?"; messages in
// `ignore` are left out.
using Names = std::vector<std::pair<HWND, std::string>>;
std::vector<std::string> sequence(const win32::testing::MessageRecorder& log, const Names& names,
                                  const std::vector<UINT>& ignore = {});

class UserLayerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Registers the scripted class with these class styles and background.
  ATOM register_test_class(UINT style = 0, HBRUSH background = nullptr);
  // A top-level window of the scripted class (registered on first use).
  HWND create_top(DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, int x = 100,
                  int y = 100, int width = 400, int height = 300, HWND owner = nullptr);
  HWND create_child(HWND parent, int id, DWORD style = WS_CHILD | WS_VISIBLE, RECT at = {10, 10, 110, 40});

  int screen_width = 1920;
  int screen_height = 1080;
  int dpi = 96;

 private:
  bool registered_ = false;
};

}  // namespace user_test
