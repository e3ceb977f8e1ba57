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

}  // namespace
