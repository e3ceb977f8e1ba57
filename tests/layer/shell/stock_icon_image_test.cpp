// The stock application icon's image, drawn by the layer at every size the shell asks for.
#include <gtest/gtest.h>

#include "user/stock_icons.h"

namespace {

// Checks the image the layer draws for the stock application icon at five sizes: its dimensions,
// its transparency and a few sampled colours. Sample points are fractions of the size, so one test
// body serves every size.
class StockIconImage : public ::testing::TestWithParam<int> {};

TEST_P(StockIconImage, IsOpaqueInTheMiddleAndClearAtTheCorner) {
  const int size = GetParam();
  std::optional<win32::IconImage> image = win32::icon_image(LoadIconW(nullptr, IDI_APPLICATION), size);
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->size, size);
  ASSERT_EQ(image->argb.size(), size_t(size) * size_t(size));
  auto at = [&](int x, int y) { return image->argb[size_t(y) * size_t(size) + size_t(x)]; };
  // Pixels are 0xAARRGGBB: the top byte is alpha, bits 16 to 23 are red, the low byte is blue.
  EXPECT_EQ(at(0, 0) >> 24, 0u);
  EXPECT_EQ(at(size / 2, size * 2 / 3) >> 24, 255u);
  // The title bar is blue, the body light.
  uint32_t bar = at(size / 3, size / 6);
  EXPECT_GT(bar & 0xFF, (bar >> 16) & 0xFF);
  uint32_t body = at(size / 6, size * 3 / 4);
  EXPECT_GT((body >> 16) & 0xFF, 200u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, StockIconImage, ::testing::Values(16, 24, 32, 48, 64));

TEST(StockIconImageLimits, RefusesSizesOutsideTheRangeAndOtherHandles) {
  HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
  // One pixel outside either end of the accepted range, 16 to 64.
  EXPECT_FALSE(win32::icon_image(icon, 15).has_value());
  EXPECT_FALSE(win32::icon_image(icon, 65).has_value());
  EXPECT_FALSE(win32::icon_image(nullptr, 32).has_value());
  EXPECT_FALSE(win32::icon_image(reinterpret_cast<HICON>(LoadCursorW(nullptr, IDC_ARROW)), 32).has_value());
}

}  // namespace
