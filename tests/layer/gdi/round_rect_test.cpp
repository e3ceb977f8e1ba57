// RoundRect: the pen on the outline, the brush inside, nothing at right and bottom.
#include <gtest/gtest.h>
#include <windows.h>

#include "support/gdi_fixture.h"

namespace {

using gdi_test::Canvas;
using gdi_test::GdiObject;
using gdi_test::GdiTest;
using win32::testing::dc_pixel;

constexpr COLORREF white = RGB(255, 255, 255);
constexpr COLORREF red = RGB(220, 0, 0);
constexpr COLORREF blue = RGB(0, 0, 220);

class RoundRectDrawing : public GdiTest {
 protected:
  // Draws RoundRect(10, 10, 50, 40) with the given pen and brush on white, corners `corner`.
  void draw(HGDIOBJ pen, HGDIOBJ brush, int corner) {
    canvas = std::make_unique<Canvas>(60, 50, white);
    HGDIOBJ old_pen = SelectObject(canvas->dc(), pen);
    HGDIOBJ old_brush = SelectObject(canvas->dc(), brush);
    EXPECT_TRUE(RoundRect(canvas->dc(), 10, 10, 50, 40, corner, corner));
    SelectObject(canvas->dc(), old_pen);
    SelectObject(canvas->dc(), old_brush);
  }
  void TearDown() override {
    canvas.reset();
    GdiTest::TearDown();
  }
  COLORREF at(int x, int y) const { return dc_pixel(canvas->dc(), x, y); }
  std::unique_ptr<Canvas> canvas;
};

TEST_F(RoundRectDrawing, AOnePixelPenOutlinesInsideTheBoundsAndTheBrushFills) {
  GdiObject<HPEN> pen(CreatePen(PS_SOLID, 0, red));
  GdiObject<HBRUSH> brush(CreateSolidBrush(blue));
  draw(pen.handle, brush.handle, 8);
  const struct {
    int x, y;
    COLORREF expected;
  } cases[] = {
      {10, 25, red},   {49, 25, red},   {30, 10, red},   {30, 39, red},    // the outline
      {11, 25, blue},  {48, 25, blue},  {30, 11, blue},  {30, 38, blue},   // just inside
      {9, 25, white},  {50, 25, white}, {30, 9, white},  {30, 40, white},  // just outside
      {50, 40, white}, {10, 10, white},                                     // right-bottom, a rounded corner
  };
  for (const auto& c : cases) EXPECT_EQ(at(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(RoundRectDrawing, AWidePenIsCentredOnTheOutline) {
  GdiObject<HPEN> three(CreatePen(PS_SOLID, 3, red));
  draw(three.handle, GetStockObject(WHITE_BRUSH), 0);
  EXPECT_EQ(at(9, 25), red);
  EXPECT_EQ(at(11, 25), red);
  EXPECT_EQ(at(12, 25), white);
  EXPECT_EQ(at(8, 25), white);
  EXPECT_EQ(at(50, 25), red);
  EXPECT_EQ(at(51, 25), white);
  // An even width keeps its extra pixel inside.
  GdiObject<HPEN> two(CreatePen(PS_SOLID, 2, red));
  draw(two.handle, GetStockObject(WHITE_BRUSH), 0);
  EXPECT_EQ(at(9, 25), white);
  EXPECT_EQ(at(10, 25), red);
  EXPECT_EQ(at(11, 25), red);
  EXPECT_EQ(at(12, 25), white);
  EXPECT_EQ(at(48, 25), red);
  EXPECT_EQ(at(49, 25), red);
  EXPECT_EQ(at(50, 25), white);
}

TEST_F(RoundRectDrawing, WithoutAPenTheFigureIsOnePixelSmallerToTheRightAndBelow) {
  GdiObject<HBRUSH> brush(CreateSolidBrush(blue));
  draw(GetStockObject(NULL_PEN), brush.handle, 0);
  EXPECT_EQ(at(10, 25), blue);
  EXPECT_EQ(at(48, 25), blue);
  EXPECT_EQ(at(49, 25), white);
  EXPECT_EQ(at(30, 38), blue);
  EXPECT_EQ(at(30, 39), white);
}

TEST_F(RoundRectDrawing, TheNullBrushLeavesTheInteriorAlone) {
  draw(GetStockObject(BLACK_PEN), GetStockObject(NULL_BRUSH), 6);
  EXPECT_EQ(at(30, 25), white);
  EXPECT_EQ(at(10, 25), RGB(0, 0, 0));
}

TEST_F(RoundRectDrawing, CornersAreSmoothAndEdgesCrisp) {
  GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, blue));
  GdiObject<HBRUSH> brush(CreateSolidBrush(blue));
  draw(pen.handle, brush.handle, 20);
  // The corner ellipse blends into the background over some pixels...
  int blended = 0;
  for (int y = 10; y < 20; ++y)
    for (int x = 10; x < 20; ++x)
      if (at(x, y) != white && at(x, y) != blue) ++blended;
  EXPECT_GT(blended, 3);
  // ...while the straight edges have no half-covered pixels.
  for (int y = 22; y < 28; ++y) {
    EXPECT_EQ(at(9, y), white);
    EXPECT_EQ(at(10, y), blue);
    EXPECT_EQ(at(49, y), blue);
    EXPECT_EQ(at(50, y), white);
  }
}

// Corners drawn over pixels seen before are copied from memory, so the same figure must
// come out exactly the same over the same background, and blend with a different one as
// if drawn afresh: its box's outermost pixel is always the background's.
struct CornerCase {
  int pen;  // 0: no pen
  int corner;
  bool hollow;
};

// The pixels of a fresh canvas of the given size and colour after one RoundRect on it.
win32::testing::Pixels drawn_on(SIZE canvas_size, COLORREF background, HGDIOBJ pen, HGDIOBJ brush, RECT figure,
                                int corner) {
  Canvas canvas(canvas_size.cx, canvas_size.cy, background);
  HGDIOBJ old_pen = SelectObject(canvas.dc(), pen);
  HGDIOBJ old_brush = SelectObject(canvas.dc(), brush);
  EXPECT_TRUE(RoundRect(canvas.dc(), figure.left, figure.top, figure.right, figure.bottom, corner, corner));
  SelectObject(canvas.dc(), old_pen);
  SelectObject(canvas.dc(), old_brush);
  return canvas.pixels();
}

class RoundRectCorners : public GdiTest, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(RoundRectCorners, RepeatOverTheSameBackgroundAndBlendWithADifferentOne) {
  const CornerCase c = GetParam();
  GdiObject<HPEN> pen(c.pen ? CreatePen(PS_SOLID, c.pen, blue) : static_cast<HPEN>(GetStockObject(NULL_PEN)));
  GdiObject<HBRUSH> brush(c.hollow ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)) : CreateSolidBrush(red));
  auto draw_on = [&](COLORREF background) {
    return drawn_on({70, 60}, background, pen.handle, brush.handle, {10, 10, 61, 50}, c.corner);
  };
  const COLORREF grey = RGB(90, 90, 90);
  const auto first_white = draw_on(white);
  const auto first_grey = draw_on(grey);
  EXPECT_EQ(draw_on(white).rgb, first_white.rgb);
  EXPECT_EQ(draw_on(grey).rgb, first_grey.rgb);
  if (c.corner >= 8) {
    for (auto [x, y] : {std::pair{10, 10}, {60, 10}, {10, 49}, {60, 49}}) {
      EXPECT_EQ(first_white.at(x, y), win32::testing::rgb_of(white)) << x << "," << y;
      EXPECT_EQ(first_grey.at(x, y), win32::testing::rgb_of(grey)) << x << "," << y;
    }
    EXPECT_NE(first_white.rgb, first_grey.rgb);
  }
}

TEST_F(RoundRectDrawing, AFigurePastTheImagesEdgeDrawsTheSameEachTime) {
  GdiObject<HPEN> pen(CreatePen(PS_SOLID, 2, blue));
  GdiObject<HBRUSH> brush(CreateSolidBrush(red));
  auto draw_once = [&] { return drawn_on({40, 30}, white, pen.handle, brush.handle, {-6, -4, 36, 34}, 14); };
  const auto first = draw_once();
  EXPECT_EQ(draw_once().rgb, first.rgb);
  EXPECT_EQ(first.at(20, 15), win32::testing::rgb_of(red));
  EXPECT_EQ(first.at(34, 15), win32::testing::rgb_of(blue));
  EXPECT_EQ(first.at(38, 15), win32::testing::rgb_of(white));
}

INSTANTIATE_TEST_SUITE_P(Shapes, RoundRectCorners,
                         ::testing::Values(CornerCase{1, 12, false}, CornerCase{2, 12, false}, CornerCase{3, 15, false},
                                           CornerCase{0, 12, false}, CornerCase{1, 9, true}, CornerCase{2, 0, false},
                                           CornerCase{4, 3, false}));

}  // namespace
