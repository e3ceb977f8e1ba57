#include <gtest/gtest.h>

#include <vector>

#include "driver/sni/tray_icon_render.h"
#include "driver/sni/tray_sni_pixmaps.h"

namespace win32 {
namespace {

IconImage solid(int32_t size, uint32_t argb) { return IconImage{size, std::vector<uint32_t>(size * size, argb)}; }

uint32_t at(const TrayPixels& p, int32_t x, int32_t y) { return p.data[static_cast<size_t>(y) * p.width + x]; }

TEST(TrayRender, WholeFactorUpscalingKeepsHardEdges) {
  // A 2x2 checker drawn at 8: every 4x4 block is exactly its source pixel.
  const IconImage checker{2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}};
  const TrayPixels p = tray_render_icon(checker, 8);
  ASSERT_EQ(p.width, 8);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(at(p, x, y), checker.argb[(y / 4) * 2 + x / 4]) << x << "," << y;
}

TEST(TrayRender, DownscalingAveragesInsteadOfDroppingPixels) {
  // Single-pixel stripes shrunk to half: a nearest-neighbour pick would give pure black or
  // pure white columns, a filter gives grey everywhere.
  IconImage stripes{32, std::vector<uint32_t>(32 * 32)};
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) stripes.argb[y * 32 + x] = x % 2 ? 0xFFFFFFFF : 0xFF000000;
  const TrayPixels p = tray_render_icon(stripes, 16);
  for (int32_t x = 2; x < 14; ++x) {
    const uint32_t green = (at(p, x, 8) >> 8) & 0xFF;
    EXPECT_GT(green, 0x50u) << x;
    EXPECT_LT(green, 0xB0u) << x;
  }
}

TEST(TrayRender, NonSquareWindowCentresTheIconOverTheBackground) {
  // The tray gave 16x30: the icon fills a 16x16 square 7 pixels down, the rest is the
  // opaque background, and nothing is left black.
  const TrayPixels p = tray_compose_icon(solid(16, 0xFF102030), 16, 30, 0xD6D6D6);
  ASSERT_EQ(p.height, 30);
  EXPECT_EQ(at(p, 8, 3), 0xFFD6D6D6u);
  EXPECT_EQ(at(p, 8, 6), 0xFFD6D6D6u);
  EXPECT_EQ(at(p, 8, 7), 0xFF102030u);
  EXPECT_EQ(at(p, 8, 22), 0xFF102030u);
  EXPECT_EQ(at(p, 8, 23), 0xFFD6D6D6u);
}

TEST(TrayRender, TransparentPixelsShowTheBackgroundOrStayTransparent) {
  const IconImage clear = solid(16, 0x00FF0000);
  EXPECT_EQ(at(tray_compose_icon(clear, 16, 16, 0x404040), 8, 8), 0xFF404040u);
  EXPECT_EQ(at(tray_compose_icon(clear, 16, 16, std::nullopt), 8, 8), 0u);
  // Half-transparent white over black background: mid grey, opaque.
  const uint32_t blended = at(tray_compose_icon(solid(16, 0x80FFFFFF), 16, 16, 0x000000), 8, 8);
  EXPECT_EQ(blended >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<int>(blended & 0xFF), 0x80, 1);
}

TEST(TrayRender, MalformedImageDrawsNothing) {
  const IconImage short_data{16, std::vector<uint32_t>(10, 0xFFFFFFFF)};
  const TrayPixels p = tray_compose_icon(short_data, 16, 16, 0x123456);
  for (uint32_t word : p.data) ASSERT_EQ(word, 0xFF123456u);
  EXPECT_TRUE(tray_compose_icon(solid(16, 0xFFFFFFFF), 0, 16, std::nullopt).data.empty());
}

struct SizesCase {
  int32_t image_size;
  std::vector<int32_t> sizes;
};

class SniPixmapSizes : public testing::TestWithParam<SizesCase> {};

TEST_P(SniPixmapSizes, OffersPanelSizesWithoutScalingUp) {
  std::vector<int32_t> sizes;
  for (const SniPixmap& p : sni_pixmaps(solid(GetParam().image_size, 0xFF000000))) {
    EXPECT_EQ(p.width, p.height);
    EXPECT_EQ(p.bytes.size(), static_cast<size_t>(p.width) * p.height * 4);
    sizes.push_back(p.width);
  }
  EXPECT_EQ(sizes, GetParam().sizes);
}

INSTANTIATE_TEST_SUITE_P(Cases, SniPixmapSizes,
                         testing::Values(SizesCase{32, {16, 22, 24, 32}}, SizesCase{48, {16, 22, 24, 32, 48}},
                                         SizesCase{256, {16, 22, 24, 32, 48}}, SizesCase{20, {16, 20}},
                                         SizesCase{8, {8}}));

TEST(SniPixmaps, NetworkByteOrderWithStraightAlpha) {
  // At the image's own size the pixels pass through the premultiplied drawing unchanged,
  // and come out as A, R, G, B bytes with the colour not darkened by its alpha.
  IconImage image = solid(16, 0xFF112233);
  image.argb[0] = 0x80FF4000;
  const std::vector<SniPixmap> pixmaps = sni_pixmaps(image);
  ASSERT_EQ(pixmaps.size(), 1u);
  const std::vector<uint8_t>& b = pixmaps[0].bytes;
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 4), (std::vector<uint8_t>{0x80, 0xFF, 0x40, 0x00}));
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 4, b.begin() + 8), (std::vector<uint8_t>{0xFF, 0x11, 0x22, 0x33}));
}

TEST(SniPixmaps, MalformedImageGivesNone) {
  EXPECT_TRUE(sni_pixmaps(IconImage{16, std::vector<uint32_t>(3)}).empty());
  EXPECT_TRUE(sni_pixmaps(IconImage{}).empty());
}

}  // namespace
}  // namespace win32
