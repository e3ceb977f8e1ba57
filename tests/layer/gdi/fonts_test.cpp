// CreateFontW: faces through the substitution list, heights, weights and the stock fonts.
#include <gtest/gtest.h>
#include <windows.h>

#include "support/gdi_fixture.h"

namespace {

using gdi_test::GdiObject;
using gdi_test::GdiTest;
using win32::testing::font_info;

class Fonts : public GdiTest {};

HFONT make_font(int height, int weight, const char16_t* face, DWORD italic = 0) {
  return CreateFontW(height, 0, 0, 0, weight, italic, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

// The fonts the build installs are Open Sans and DejaVu Sans, neither the platform's UI
// face nor Selawik, so a missing face lands on the first installed entry of the list.
TEST_F(Fonts, MissingFacesFallThroughTheSubstitutionList) {
  const struct {
    const char16_t* face;
    const char* family;
  } cases[] = {
      {u"Segoe UI", "Open Sans"},
      {u"No Such Face 42", "Open Sans"},
      {u"", "Open Sans"},
      {u"DejaVu Sans", "DejaVu Sans"},
      {u"dejavu sans", "DejaVu Sans"},
  };
  for (const auto& c : cases) {
    GdiObject<HFONT> font(make_font(-12, FW_NORMAL, c.face));
    EXPECT_EQ(font_info(font.handle).family, c.family) << std::string(c.face, c.face + std::char_traits<char16_t>::length(c.face));
  }
}

TEST_F(Fonts, ANegativeHeightIsTheEmSizeAndAPositiveOneTheCell) {
  GdiObject<HFONT> em(make_font(-20, FW_NORMAL, u"Segoe UI"));
  win32::testing::FontInfo by_em = font_info(em.handle);
  EXPECT_DOUBLE_EQ(by_em.em_pixels, 20.0);
  // A cell of 20 pixels holds ascent and descent, so the em is smaller.
  GdiObject<HFONT> cell(make_font(20, FW_NORMAL, u"Segoe UI"));
  win32::testing::FontInfo by_cell = font_info(cell.handle);
  EXPECT_LT(by_cell.em_pixels, 20.0);
  EXPECT_NEAR(by_cell.ascent + by_cell.descent, 20, 1);
  EXPECT_GT(by_em.ascent + by_em.descent, 20);
}

TEST_F(Fonts, WeightAndItalicReachTheFont) {
  GdiObject<HFONT> bold(make_font(-12, FW_BOLD, u"Segoe UI", TRUE));
  win32::testing::FontInfo info = font_info(bold.handle);
  EXPECT_EQ(info.weight, FW_BOLD);
  EXPECT_TRUE(info.italic);
  GdiObject<HFONT> any(make_font(-12, FW_DONTCARE, u"Segoe UI"));
  EXPECT_EQ(font_info(any.handle).weight, FW_NORMAL);
}

TEST_F(Fonts, TheStockGuiFontIsEightPointsAtTheScreensDpi) {
  HFONT gui = HFONT(GetStockObject(DEFAULT_GUI_FONT));
  EXPECT_DOUBLE_EQ(font_info(gui).em_pixels, 11.0);
  EXPECT_FALSE(font_info(gui).family.empty());
  use_screen_dpi(144);
  EXPECT_DOUBLE_EQ(font_info(gui).em_pixels, 16.0);
}

TEST_F(Fonts, AFontHandleIsRefusedOnceDeleted) {
  HFONT font = make_font(-12, FW_NORMAL, u"Segoe UI");
  ASSERT_TRUE(DeleteObject(font));
  EXPECT_TRUE(font_info(font).family.empty());
}

}  // namespace
