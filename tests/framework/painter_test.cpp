// The Painter: its scaling rule, the exact GDI calls of each operation, what it leaves on
// the DC, and what its shapes and texts look like.
#include "painter.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "support/gdi_fixture.h"

namespace {

using gdi_test::Canvas;
using gdi_test::GdiTest;
using mockui::LogicalRect;
using mockui::Painter;
using win32::testing::dc_pixel;
using win32::testing::gdi_live_objects;
using win32::testing::gdi_trace;
using win32::testing::GdiCall;
using win32::testing::value_of;

// Doubles as the canvas background, so a pixel still this colour was never drawn on.
constexpr COLORREF white = RGB(255, 255, 255);
constexpr COLORREF fill = RGB(30, 110, 220);
constexpr COLORREF border = RGB(200, 40, 40);
// RGB() leaves the top byte zero, so this value cannot collide with a real colour, white included.
constexpr COLORREF outline_takes_fill = 0xFFFFFFFFu;

// One row of the scaling table: logical input beside the device values expected from it. At 1.25 a
// corner of 10 becomes 12.5 and so 13, and a text size of 11 becomes 13.75 and so a font height of
// -14. At 1.5 the pen is 2, while at 1.25 it is still 1.
struct Scaled {
  float scale;
  LogicalRect rect;
  int device_left, device_top, device_right, device_bottom;
  int corner, device_corner;
  int pen;
  int size, height;
};

// The rounding cases: halves round up, the pen follows the scale, and 2.0 gives a pen of 2.
const Scaled scales[] = {
    {1.0f, {24, 24, 56, 56}, 24, 24, 56, 56, 10, 10, 1, 11, -11},
    {1.25f, {24, 24, 56, 56}, 30, 30, 70, 70, 10, 13, 1, 11, -14},
    {1.5f, {24, 24, 56, 56}, 36, 36, 84, 84, 10, 15, 2, 11, -17},
    {1.5f, {0, 13, 13, 26}, 0, 20, 20, 39, 13, 20, 2, 21, -32},
    {2.0f, {24, 24, 56, 56}, 48, 48, 112, 112, 10, 20, 2, 13, -26},
};

// Gives each test a fresh white 160 by 160 canvas, a count of live GDI objects to compare against,
// and an empty trace. The tests then hold the painter's recorded calls against handles looked up
// in advance.
class PainterTest : public GdiTest, public ::testing::WithParamInterface<Scaled> {
 protected:
  // The order matters. The canvas exists before the objects are counted, so its own handles belong
  // to the baseline. The trace is cleared last, so that entry 0 is the painter's first call.
  void SetUp() override {
    GdiTest::SetUp();
    canvas = std::make_unique<Canvas>(160, 160, white);
    before = gdi_live_objects();
    white_brush = value_of(GetStockObject(WHITE_BRUSH));
    black_pen = value_of(GetStockObject(BLACK_PEN));
    system_font = value_of(GetStockObject(SYSTEM_FONT));
    win32::testing::clear_gdi_trace();
  }
  // The canvas goes first, while the base fixture is still set up.
  void TearDown() override {
    canvas.reset();
    GdiTest::TearDown();
  }
  Painter painter(float scale) const { return Painter{canvas->dc(), scale}; }
  // What DrawTextW answers for a vertically centred line in the case's rectangle: the
  // offset from the top to the bottom of a line of the case's font, measured apart.
  int64_t vcentred_answer(const Scaled& s) const {
    // The line is measured on a DC and font of its own, which leaves the canvas DC with the stock
    // objects that the trace checks expect.
    HDC probe = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontW(s.height, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0,
                             u"Segoe UI");
    HGDIOBJ old = SelectObject(probe, font);
    RECT r{0, 0, 1000, 1000};
    // DT_CALCRECT measures without drawing, and the return value is the height of the line.
    const int line = DrawTextW(probe, u"x", 1, &r, DT_SINGLELINE | DT_CALCRECT);
    // The font has to leave the DC before it is deleted.
    SelectObject(probe, old);
    DeleteObject(font);
    DeleteDC(probe);
    const int box = s.device_bottom - s.device_top;
    const int gap = box - line;
    // Half the gap is rounded down even when the line is taller than the box, where plain division
    // would round towards zero. A gap of 17 gives 8; a gap of -3 gives -((1 + 3) / 2) = -2, not
    // -1. Adding the line height turns the line's top offset into its bottom offset.
    return (gap >= 0 ? gap / 2 : -((1 - gap) / 2)) + line;
  }
  int64_t dc_value() const { return value_of(canvas->dc()); }

  std::unique_ptr<Canvas> canvas;
  win32::testing::GdiCounts before;
  // What a fresh DC holds, looked up before the trace starts.
  int64_t white_brush = 0;
  int64_t black_pen = 0;
  int64_t system_font = 0;
};

TEST_P(PainterTest, ToDeviceRoundsHalvesUpInSinglePrecision) {
  const Scaled& s = GetParam();
  Painter p = painter(s.scale);
  EXPECT_EQ(p.to_device(s.rect.left), s.device_left);
  EXPECT_EQ(p.to_device(s.rect.top), s.device_top);
  EXPECT_EQ(p.to_device(s.rect.right), s.device_right);
  EXPECT_EQ(p.to_device(s.rect.bottom), s.device_bottom);
  EXPECT_EQ(p.to_device(s.corner), s.device_corner);
  // CreateFontW takes a negative height as the character height rather than the cell height, hence
  // the sign: 11 at 1.5 is 16.5, rounded to 17 and passed as -17.
  EXPECT_EQ(-p.to_device(s.size), s.height);
}

TEST_P(PainterTest, FillRoundRectMakesItsCallsInOrderAndReleasesThem) {
  const Scaled& s = GetParam();
  painter(s.scale).fill_round_rect(s.rect, s.corner, fill, border);
  const std::vector<GdiCall>& t = gdi_trace();
  // Asserted rather than expected, because the entries are indexed right below.
  ASSERT_EQ(t.size(), 9u) << win32::testing::to_string(t);
  // The new handles cannot be known beforehand, so they are read from the creating calls. Each
  // later select and delete must then name the same handles.
  const int64_t brush = t[0].result;
  const int64_t pen = t[1].result;
  const int64_t old_brush = white_brush;
  const int64_t old_pen = black_pen;
  const std::vector<GdiCall> expected = {
      {"CreateSolidBrush", {fill}, u"", brush},
      {"CreatePen", {PS_SOLID, s.pen, border}, u"", pen},
      {"SelectObject", {dc_value(), brush}, u"", old_brush},
      {"SelectObject", {dc_value(), pen}, u"", old_pen},
      {"RoundRect",
       {dc_value(), s.device_left, s.device_top, s.device_right, s.device_bottom, s.device_corner, s.device_corner},
       u"",
       TRUE},
      {"SelectObject", {dc_value(), old_brush}, u"", brush},
      {"SelectObject", {dc_value(), old_pen}, u"", pen},
      {"DeleteObject", {brush}, u"", TRUE},
      {"DeleteObject", {pen}, u"", TRUE},
  };
  EXPECT_EQ(t, expected) << win32::testing::to_string(t);
  // The comparison above takes both handles from the trace itself, so a failed creation would
  // match there; these two checks rule that out.
  EXPECT_NE(brush, 0);
  EXPECT_NE(pen, 0);
  EXPECT_EQ(gdi_live_objects(), before);
}

TEST_P(PainterTest, DrawTextMakesItsCallsInOrderAndReleasesThem) {
  const Scaled& s = GetParam();
  const std::u16string text = u"Delay: 3 s";
  const UINT format = DT_VCENTER | DT_SINGLELINE | DT_CENTER;
  // Measured before the trace is cleared, since the probe makes GDI calls of its own that would
  // otherwise be counted among the seven.
  const int64_t answer = vcentred_answer(s);
  win32::testing::clear_gdi_trace();
  painter(s.scale).draw_text(text, s.rect, s.size, border, FW_BOLD, format);
  const std::vector<GdiCall>& t = gdi_trace();
  ASSERT_EQ(t.size(), 7u) << win32::testing::to_string(t);
  const int64_t font = t[0].result;
  const int64_t old_font = system_font;
  const std::vector<GdiCall> expected = {
      {"CreateFontW",
       {s.height, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
        CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE},
       u"Segoe UI",
       font},
      {"SelectObject", {dc_value(), font}, u"", old_font},
      {"SetBkMode", {dc_value(), TRANSPARENT}, u"", OPAQUE},
      {"SetTextColor", {dc_value(), border}, u"", RGB(0, 0, 0)},
      {"DrawTextW",
       {dc_value(), int64_t(text.size()), s.device_left, s.device_top, s.device_right, s.device_bottom, format},
       text,
       answer},
      {"SelectObject", {dc_value(), old_font}, u"", font},
      {"DeleteObject", {font}, u"", TRUE},
  };
  EXPECT_EQ(t, expected) << win32::testing::to_string(t);
  EXPECT_EQ(gdi_live_objects(), before);
}

INSTANTIATE_TEST_SUITE_P(Scales, PainterTest, ::testing::ValuesIn(scales),
                         [](const ::testing::TestParamInfo<Scaled>& info) { return "case" + std::to_string(info.index); });

// A separate suite for tests that run once and choose their own scale. They have no parameter, so
// GetParam must not be used in them.
class PainterOnCanvas : public PainterTest {};

TEST_F(PainterOnCanvas, TheOutlineTakesTheFillColourForMinusOneAndAnyOtherValueAsGiven) {
  const COLORREF black = RGB(0, 0, 0);
  for (COLORREF given : {outline_takes_fill, black}) {
    painter(1.0f).fill_round_rect(LogicalRect{20, 20, 60, 50}, 10, fill, given);
    // The trace is not cleared between the two passes, so the last CreatePen is the one that
    // belongs to this pass.
    const std::vector<GdiCall> pens = win32::testing::gdi_calls("CreatePen");
    ASSERT_FALSE(pens.empty());
    EXPECT_EQ(pens.back().args[2], int64_t(given == outline_takes_fill ? fill : black));
    // The edge's middle shows the outline colour, the interior the fill; nothing reaches
    // the right and bottom edges.
    EXPECT_EQ(dc_pixel(canvas->dc(), 20, 35), given == outline_takes_fill ? fill : black);
    EXPECT_EQ(dc_pixel(canvas->dc(), 40, 35), fill);
    EXPECT_EQ(dc_pixel(canvas->dc(), 60, 50), white);
    EXPECT_EQ(dc_pixel(canvas->dc(), 60, 35), white);
    EXPECT_EQ(dc_pixel(canvas->dc(), 40, 50), white);
  }
}

TEST_F(PainterOnCanvas, TheDcKeepsItsObjectsAndTheTextStateStaysSet) {
  Painter p = painter(1.5f);
  p.fill_round_rect(LogicalRect{1, 1, 30, 30}, 6, fill, border);
  p.draw_text(u"Mode", LogicalRect{0, 0, 100, 40}, 11, border, FW_NORMAL, DT_VCENTER | DT_SINGLELINE);
  // SelectObject returns the object it replaces, so swapping in a different stock object reads
  // what the painter left selected.
  EXPECT_EQ(SelectObject(canvas->dc(), GetStockObject(BLACK_BRUSH)), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(canvas->dc(), GetStockObject(NULL_PEN)), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(canvas->dc(), GetStockObject(DEFAULT_GUI_FONT)), GetStockObject(SYSTEM_FONT));
  // Unlike the brush, pen and font, the background mode and text colour are not restored by
  // draw_text; these setters return the values it left behind.
  EXPECT_EQ(SetBkMode(canvas->dc(), OPAQUE), TRANSPARENT);
  EXPECT_EQ(SetTextColor(canvas->dc(), RGB(0, 0, 0)), border);
  // Undoes the three probing swaps above.
  SelectObject(canvas->dc(), GetStockObject(WHITE_BRUSH));
  SelectObject(canvas->dc(), GetStockObject(BLACK_PEN));
  SelectObject(canvas->dc(), GetStockObject(SYSTEM_FONT));
}

// The bounding box of everything drawn, with right and bottom exclusive. The starting values are
// inverted, so a blank canvas leaves right at -1.
struct Ink {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};

Ink ink_of(const win32::testing::Pixels& p) {
  Ink ink;
  // Any pixel that is not pure white counts, so the faint smoothed edges of glyphs widen the box
  // too.
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.at(x, y) != 0xFFFFFFu) {
        ink.left = std::min(ink.left, x);
        ink.top = std::min(ink.top, y);
        // One past the pixel, so that the result compares directly with a rectangle's edges: ink
        // in column 149 gives 150.
        ink.right = std::max(ink.right, x + 1);
        ink.bottom = std::max(ink.bottom, y + 1);
      }
  return ink;
}

// The first text is far wider than its 120 device pixels, so it stays inside only if drawing is
// clipped to the rectangle. The second is short enough to leave a margin on both sides, which is
// what centring is judged by.
TEST_F(PainterOnCanvas, TextInkStaysInItsScaledRectangleAndIsCentred) {
  // A logical {20, 40, 100, 60} at 1.5 is the device {30, 60, 150, 90}.
  painter(1.5f).draw_text(u"Capture overflowing its box", LogicalRect{20, 40, 100, 60}, 13, RGB(0, 0, 0), FW_BOLD,
                          DT_VCENTER | DT_SINGLELINE | DT_CENTER);
  Ink ink = ink_of(canvas->pixels());
  ASSERT_GE(ink.right, 0) << "no ink at all";
  EXPECT_GE(ink.left, 30);
  EXPECT_GE(ink.top, 60);
  EXPECT_LE(ink.right, 150);
  EXPECT_LE(ink.bottom, 90);
  // A new canvas, so that the long text's ink does not count towards the second measurement.
  canvas = std::make_unique<Canvas>(160, 160, white);
  painter(1.5f).draw_text(u"HHH", LogicalRect{20, 40, 100, 60}, 13, RGB(0, 0, 0), FW_BOLD,
                          DT_VCENTER | DT_SINGLELINE | DT_CENTER);
  ink = ink_of(canvas->pixels());
  // Compares the left margin with the right one. Two pixels are allowed because glyphs carry
  // uneven space at their sides and an odd gap cannot be halved.
  EXPECT_NEAR(ink.left - 30, 150 - ink.right, 2);
}

TEST_F(PainterOnCanvas, AnEmptyTextDrawsNothingButStillCyclesItsFont) {
  painter(1.25f).draw_text(u"", LogicalRect{0, 0, 100, 40}, 11, RGB(0, 0, 0), FW_NORMAL, DT_VCENTER | DT_SINGLELINE);
  for (uint32_t pixel : canvas->pixels().rgb) ASSERT_EQ(pixel, 0xFFFFFFu);
  std::vector<std::string> functions;
  for (const GdiCall& call : gdi_trace()) functions.emplace_back(call.function);
  EXPECT_EQ(functions, (std::vector<std::string>{"CreateFontW", "SelectObject", "SetBkMode", "SetTextColor",
                                                 "DrawTextW", "SelectObject", "DeleteObject"}));
  // Entry 4 is DrawTextW, whose second argument is the text length; entry 6 is the font's
  // DeleteObject.
  EXPECT_EQ(gdi_trace()[4].args[1], 0);
  EXPECT_EQ(gdi_trace()[6].result, TRUE);
  EXPECT_EQ(gdi_live_objects(), before);
}

}  // namespace
