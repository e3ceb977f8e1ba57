// A top-level window's icon as the display holds it: its class's, what WM_SETICON gave it,
// or the stock application icon, always at the stock icon's sizes, and what WM_SETICON and
// WM_GETICON answer.
#include <gtest/gtest.h>

#include <vector>

#include "support/user_fixture.h"

namespace {

using namespace win32::testing;
using user_test::UserLayerTest;

class WindowIconTest : public UserLayerTest {
 protected:
  HWND window_of_class(const WCHAR* name, HICON icon, HICON small) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hIcon = icon;
    wc.hIconSm = small;
    wc.lpszClassName = name;
    if (!RegisterClassExW(&wc)) return nullptr;
    return CreateWindowExW(0, name, u"Icon", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 10, 10, 200, 100, nullptr,
                           nullptr, nullptr, nullptr);
  }
  // The sizes of the icon images the display holds for the window, each drawn (some opaque
  // pixels), or an empty list.
  static std::vector<int> drawn_icon_sizes(HWND hwnd) {
    std::vector<int> sizes;
    if (auto info = surface_of(hwnd))
      for (const SurfaceInfo::IconImageInfo& image : info->icon)
        if (image.opaque_pixels > image.size) sizes.push_back(image.size);
    return sizes;
  }
  const std::vector<int> stock_sizes{16, 32, 48};
  HICON application = LoadIconW(nullptr, IDI_APPLICATION);
};

struct ClassIconCase {
  const char* name;
  bool large;
  bool small;
};

class ClassIcon : public WindowIconTest, public ::testing::WithParamInterface<ClassIconCase> {};

// Whatever icons the class names, the window shows one before it is first shown, at every
// size: a class without icons shows the stock one, as the platform's caption does.
TEST_P(ClassIcon, TheWindowCarriesAnIconAtTheStockSizesBeforeItIsShown) {
  const ClassIconCase& c = GetParam();
  HWND hwnd = window_of_class(u"IconTest", c.large ? application : nullptr, c.small ? application : nullptr);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_FALSE(surface_of(hwnd)->shown);
  EXPECT_EQ(drawn_icon_sizes(hwnd), stock_sizes);
  // The class's icons are not the window's own: WM_GETICON knows only what WM_SETICON set.
  EXPECT_EQ(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), 0);
  DestroyWindow(hwnd);
}

INSTANTIATE_TEST_SUITE_P(Classes, ClassIcon,
                         ::testing::Values(ClassIconCase{"both", true, true}, ClassIconCase{"large_only", true, false},
                                           ClassIconCase{"small_only", false, true},
                                           ClassIconCase{"none", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowIconTest, SetIconAnswersThePreviousIconOfItsKindAndGetIconTheCurrentOne) {
  HWND hwnd = window_of_class(u"IconTest", nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(application)), 0);
  EXPECT_EQ(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(application));
  EXPECT_EQ(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0), 0);
  // Given only a large icon, the window shows it small too.
  EXPECT_EQ(SendMessageW(hwnd, WM_GETICON, ICON_SMALL2, 0), reinterpret_cast<LRESULT>(application));
  EXPECT_EQ(SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(application)), 0);
  EXPECT_EQ(SendMessageW(hwnd, WM_SETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(application));
  EXPECT_EQ(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_EQ(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0), reinterpret_cast<LRESULT>(application));
  EXPECT_EQ(SendMessageW(hwnd, WM_SETICON, 7, reinterpret_cast<LPARAM>(application)), 0);
  // With its own large icon taken away the window still shows one.
  EXPECT_EQ(drawn_icon_sizes(hwnd), stock_sizes);
  DestroyWindow(hwnd);
}

TEST_F(WindowIconTest, AHandleThatIsNoIconLeavesTheStockIconShowing) {
  HWND hwnd = window_of_class(u"IconTest", nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  HICON bogus = reinterpret_cast<HICON>(uintptr_t(0x7654));
  SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bogus));
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(bogus));
  EXPECT_EQ(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(bogus));
  EXPECT_EQ(drawn_icon_sizes(hwnd), stock_sizes);
  DestroyWindow(hwnd);
}

}  // namespace
