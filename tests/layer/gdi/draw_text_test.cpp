// DrawTextW: placement, clipping, measuring, the prefix rule, counts and the background.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "support/gdi_fixture.h"

namespace {

using gdi_test::Canvas;
using gdi_test::GdiObject;
using gdi_test::GdiTest;
using win32::testing::Pixels;

// Renders text onto a small white canvas, or measures it with DT_CALCRECT, and compares ink
// bounds, pixel colours, returned heights or measured widths. The fixture selects its font before
// each test and puts the old one back before deleting it, so a test that swaps in a font of its
// own restores the fixture's font itself. The draw helper works on a copy of the rectangle, so
// tests that need the measured rectangle call DrawTextW directly. Ink means any pixel that is not
// pure white, which is why the fixture keeps the canvas white and the background transparent.
constexpr COLORREF white = RGB(255, 255, 255);
constexpr COLORREF black = RGB(0, 0, 0);

// The bounds of every pixel that differs from the background; empty when there is none.
struct Ink {
  // The minimums start above any canvas coordinate and the maximums below, so the first differing
  // pixel replaces all four.
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  // One inked pixel makes right at least 1, so a negative value can only mean that none was found.
  bool empty() const { return right < 0; }
};

Ink ink_of(const Pixels& p, uint32_t background) {
  Ink ink;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.at(x, y) != background) {
        // Right and bottom are exclusive, as in a RECT: a lone pixel at (3, 4) gives left 3, top
        // 4, right 4, bottom 5. The tests can therefore compare them directly with a rectangle's
        // edges.
        ink.left = std::min(ink.left, x);
        ink.top = std::min(ink.top, y);
        ink.right = std::max(ink.right, x + 1);
        ink.bottom = std::max(ink.bottom, y + 1);
      }
  return ink;
}

// A white canvas with a 16-pixel sans selected, black text, transparent background.
class DrawText : public GdiTest {
 protected:
  void SetUp() override {
    GdiTest::SetUp();
    canvas = std::make_unique<Canvas>(200, 60, white);
    // A negative height asks for the em size rather than the cell height, so a line comes out
    // taller than 16 pixels.
    font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, u"Segoe UI");
    old_font = SelectObject(dc(), font);
    SetBkMode(dc(), TRANSPARENT);
    SetTextColor(dc(), black);
  }
  void TearDown() override {
    // The font has to leave the DC before it is deleted, and the canvas has to outlive both steps
    // because dc() reads through it.
    SelectObject(dc(), old_font);
    DeleteObject(font);
    canvas.reset();
    GdiTest::TearDown();
  }
  HDC dc() const { return canvas->dc(); }
  Ink drawn_ink() const { return ink_of(canvas->pixels(), 0xFFFFFFu); }
  // The rectangle is passed by value, so whatever DrawTextW writes to it is lost; only the
  // returned height survives. A count of -1 means the text is null-terminated.
  int draw(const char16_t* text, RECT rect, UINT format, int count = -1) {
    return DrawTextW(dc(), text, count, &rect, format);
  }
  // Measures without drawing, so a test may call it before or after rendering without disturbing
  // the ink.
  int line_height() {
    RECT r{0, 0, 200, 60};
    return DrawTextW(dc(), u"Hg", -1, &r, DT_SINGLELINE | DT_CALCRECT);
  }

  std::unique_ptr<Canvas> canvas;
  HFONT font = nullptr;
  HGDIOBJ old_font = nullptr;
};

TEST_F(DrawText, InkStaysInsideTheRectangle) {
  RECT rect{20, 10, 60, 30};
  draw(u"Clipped text that runs well past the edge", rect, DT_SINGLELINE | DT_VCENTER);
  Ink ink = drawn_ink();
  ASSERT_FALSE(ink.empty());
  EXPECT_GE(ink.left, rect.left);
  EXPECT_GE(ink.top, rect.top);
  EXPECT_LE(ink.right, rect.right);
  EXPECT_LE(ink.bottom, rect.bottom);
}

TEST_F(DrawText, NoClipLetsInkRunPastTheRectangle) {
  // Same text and rectangle as the clipping test, so DT_NOCLIP alone accounts for the difference.
  // Empty ink would report right as -1 and fail here too.
  draw(u"Clipped text that runs well past the edge", RECT{20, 10, 60, 30}, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
  EXPECT_GT(drawn_ink().right, 60);
}

TEST_F(DrawText, CentredTextIsCentredWithinAPixelOrTwo) {
  RECT rect{10, 5, 190, 55};
  draw(u"HHHH", rect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  Ink ink = drawn_ink();
  ASSERT_FALSE(ink.empty());
  // Compares the left margin with the right one: ink from 75 to 126 leaves 65 and 64. The
  // tolerance covers glyph side bearings and the odd pixel lost in halving.
  EXPECT_NEAR(ink.left - rect.left, rect.right - ink.right, 2);
  // Capitals sit above the line's middle by design; the cell itself is centred.
  EXPECT_GT(ink.top, rect.top + 10);
  EXPECT_LT(ink.bottom, rect.bottom - 10);
}

TEST_F(DrawText, RightAlignedTextEndsAtTheRightEdge) {
  RECT rect{10, 5, 190, 55};
  draw(u"HHHH", rect, DT_SINGLELINE | DT_RIGHT);
  Ink ink = drawn_ink();
  EXPECT_NEAR(ink.right, rect.right, 2);
  EXPECT_LT(ink.top, rect.top + 8);  // top alignment by default
}

TEST_F(DrawText, TheAnswerIsTheHeightOrWithVerticalPlacementTheOffsetToTheTextsBottom) {
  const int line = line_height();
  ASSERT_GT(line, 16);
  const win32::testing::FontInfo info = win32::testing::font_info(font);
  // The line height is exactly ascent plus descent, with no extra leading.
  EXPECT_EQ(line, info.ascent + info.descent);
  RECT rect{0, 10, 200, 50};  // 40 high
  EXPECT_EQ(draw(u"x", rect, DT_SINGLELINE), line);
  // The offset counts from rect.top, not from the top of the canvas. With a line of 22, the text
  // starts (40 - 22) / 2 = 9 down and the answer is 9 + 22 = 31. Bottom alignment ends at the full
  // height of 40.
  EXPECT_EQ(draw(u"x", rect, DT_SINGLELINE | DT_VCENTER), (40 - line) / 2 + line);
  EXPECT_EQ(draw(u"x", rect, DT_SINGLELINE | DT_BOTTOM), 40);
  EXPECT_EQ(draw(u"one\ntwo", rect, 0), 2 * line);
  // A single line ignores line breaks.
  EXPECT_EQ(draw(u"one\ntwo", rect, DT_SINGLELINE), line);
}

TEST_F(DrawText, CalcRectMeasuresWithoutDrawing) {
  RECT rect{5, 5, 195, 55};
  int height = DrawTextW(dc(), u"Measure me", -1, &rect, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_TRUE(drawn_ink().empty());
  EXPECT_EQ(rect.left, 5);
  EXPECT_EQ(rect.top, 5);
  // The bottom edge moves up from 55 to the measured height, while left and top stay where the
  // caller put them.
  EXPECT_EQ(rect.bottom - rect.top, height);
  // Loose bounds keep the check independent of the exact glyph widths.
  EXPECT_GT(rect.right - rect.left, 40);
  EXPECT_LT(rect.right - rect.left, 120);
}

TEST_F(DrawText, WordBreakWrapsAtWordsWithinTheWidth) {
  const int line = line_height();
  RECT rect{0, 0, 70, 60};
  int height = DrawTextW(dc(), u"alpha beta gamma delta", -1, &rect, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_GE(height, 2 * line);
  // A wrapped block is a whole number of lines, with nothing added between them.
  EXPECT_EQ(height % line, 0);
  EXPECT_LE(rect.right, 70);
  // Without the flag, the same text stays on one line.
  RECT single{0, 0, 70, 60};
  EXPECT_EQ(DrawTextW(dc(), u"alpha beta gamma delta", -1, &single, DT_CALCRECT), line);
  // Measuring without wrapping widens the rectangle past the 70 pixels it came in with.
  EXPECT_GT(single.right, 70);
}

// Measuring the same text again must not answer a measurement made for another width,
// format or font.
TEST_F(DrawText, MeasurementsFollowTheWidthTheFormatAndTheFontEachTime) {
  const char16_t* text = u"alpha beta gamma delta";
  // Builds a new rectangle per call, because DT_CALCRECT overwrites the one it is given and would
  // otherwise change the next width.
  auto height_at = [&](int width, UINT format) {
    RECT r{0, 0, width, 60};
    return DrawTextW(dc(), text, -1, &r, format | DT_CALCRECT);
  };
  const int narrow = height_at(70, DT_WORDBREAK);
  const int wide = height_at(500, DT_WORDBREAK);
  EXPECT_GT(narrow, wide);
  // Going back to 70 after measuring at 500 fails if the last result were reused. The next line
  // keeps the width and drops only DT_WORDBREAK, so the format has to count as well.
  EXPECT_EQ(height_at(70, DT_WORDBREAK), narrow);
  EXPECT_EQ(height_at(70, 0), wide);
  RECT small{0, 0, 500, 60};
  DrawTextW(dc(), text, -1, &small, DT_SINGLELINE | DT_CALCRECT);
  HFONT larger = CreateFontW(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0,
                             u"Segoe UI");
  HGDIOBJ previous = SelectObject(dc(), larger);
  RECT big{0, 0, 500, 60};
  DrawTextW(dc(), text, -1, &big, DT_SINGLELINE | DT_CALCRECT);
  SelectObject(dc(), previous);
  DeleteObject(larger);
  EXPECT_GT(big.right, small.right);
  EXPECT_GT(big.bottom, small.bottom);
}

// The rectangle starts at 0, so the measured right edge is the width itself.
int width_of(HDC dc, const char16_t* text, UINT format) {
  RECT r{0, 0, 500, 100};
  DrawTextW(dc, text, -1, &r, format | DT_SINGLELINE | DT_CALCRECT);
  return r.right;
}

TEST_F(DrawText, AnAmpersandMarksAMnemonicUnlessNoPrefixIsGiven) {
  // A single ampersand takes no width and a doubled one measures as one. The third check shows
  // that a literal ampersand does have width, so the equalities are not trivially true.
  EXPECT_EQ(width_of(dc(), u"Open&Settings", 0), width_of(dc(), u"OpenSettings", DT_NOPREFIX));
  EXPECT_EQ(width_of(dc(), u"A&&B", 0), width_of(dc(), u"A&B", DT_NOPREFIX));
  EXPECT_GT(width_of(dc(), u"A&B", DT_NOPREFIX), width_of(dc(), u"AB", DT_NOPREFIX));
  EXPECT_EQ(width_of(dc(), u"Trailing&", 0), width_of(dc(), u"Trailing", 0));
}

TEST_F(DrawText, TheMnemonicCharacterIsUnderlined) {
  RECT rect{10, 5, 190, 55};
  draw(u"H", rect, DT_SINGLELINE);
  Ink plain = drawn_ink();
  // A second canvas keeps the two renderings apart; drawing again on the first would merge their
  // ink.
  Canvas other(200, 60, white);
  HGDIOBJ previous = SelectObject(other.dc(), font);
  SetBkMode(other.dc(), TRANSPARENT);
  DrawTextW(other.dc(), u"&H", -1, &rect, DT_SINGLELINE);
  Ink underlined = ink_of(other.pixels(), 0xFFFFFFu);
  SelectObject(other.dc(), previous);
  // The underline lies below the baseline, where a plain H has no ink, so only the bottom edge
  // moves.
  EXPECT_GT(underlined.bottom, plain.bottom);
  EXPECT_EQ(underlined.top, plain.top);
}

TEST_F(DrawText, TheCountIsInUtf16UnitsAndMinusOneStopsAtTheTerminator) {
  const RECT rect{10, 5, 190, 55};
  draw(u"Hello", rect, DT_SINGLELINE, 3);
  Pixels counted = canvas->pixels();
  Canvas other(200, 60, white);
  HGDIOBJ previous = SelectObject(other.dc(), font);
  SetBkMode(other.dc(), TRANSPARENT);
  RECT r = rect;
  // The embedded terminator ends the text after "Hel", the same three units the count picked
  // above, so both canvases must match pixel for pixel.
  DrawTextW(other.dc(), u"Hel\0lo", -1, &r, DT_SINGLELINE);
  EXPECT_EQ(other.pixels().rgb, counted.rgb);
  SelectObject(other.dc(), previous);
  // A surrogate pair counts as two units.
  EXPECT_EQ(width_of(dc(), u"a\U0001F600", 0) > width_of(dc(), u"a", 0), true);
}

TEST_F(DrawText, AnEmptyTextDrawsNothing) {
  SetBkMode(dc(), OPAQUE);
  // An empty string and a count of zero both answer height 0, even when the string behind the
  // count has characters.
  EXPECT_EQ(draw(u"", RECT{0, 0, 100, 40}, DT_SINGLELINE | DT_VCENTER), 0);
  EXPECT_EQ(draw(u"ignored", RECT{0, 0, 100, 40}, DT_SINGLELINE, 0), 0);
  EXPECT_TRUE(drawn_ink().empty());
}

TEST_F(DrawText, OpaqueModeFillsTheTextsCellWithTheBackgroundColour) {
  const COLORREF blue = RGB(0, 0, 255);
  SetBkColor(dc(), blue);
  SetBkMode(dc(), OPAQUE);
  draw(u"i", RECT{10, 10, 190, 50}, DT_SINGLELINE);
  // The cell's first column, at mid-height, is background, not glyph.
  EXPECT_EQ(win32::testing::dc_pixel(dc(), 10, 10 + line_height() / 2), blue);
  EXPECT_EQ(win32::testing::dc_pixel(dc(), 9, 10 + line_height() / 2), white);
  EXPECT_EQ(win32::testing::dc_pixel(dc(), 100, 10 + line_height() / 2), white);
}

TEST_F(DrawText, TextIsAntiAliasedInGreyOnly) {
  draw(u"Grey scale anti-aliasing", RECT{0, 0, 200, 60}, DT_SINGLELINE | DT_VCENTER);
  bool some_grey = false;
  for (uint32_t p : canvas->pixels().rgb) {
    uint32_t r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
    // The font asks for CLEARTYPE_QUALITY, yet equal channels are required, which rules out
    // coloured subpixel fringes.
    ASSERT_TRUE(r == g && g == b) << std::hex << p;
    // Needs at least one value strictly between black and white, or aliased text would pass as
    // well.
    some_grey |= r != 0 && r != 255;
  }
  EXPECT_TRUE(some_grey);
}

TEST_F(DrawText, NonAntialiasedQualityDrawsOnlyWholePixels) {
  HFONT aliased = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0,
                              u"Segoe UI");
  HGDIOBJ previous = SelectObject(dc(), aliased);
  draw(u"Whole pixels only", RECT{0, 0, 200, 60}, DT_SINGLELINE | DT_VCENTER);
  SelectObject(dc(), previous);
  DeleteObject(aliased);
  bool inked = false;
  for (uint32_t p : canvas->pixels().rgb) {
    ASSERT_TRUE(p == 0x000000u || p == 0xFFFFFFu) << std::hex << p;
    // An untouched canvas is all white and would satisfy the loop, so some black has to be seen
    // too.
    inked |= p == 0x000000u;
  }
  EXPECT_TRUE(inked);
}

TEST_F(DrawText, BadArgumentsAreRefused) {
  // Clearing the last error first ensures that the code read afterwards was set by this call.
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(DrawTextW(dc(), u"x", 1, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  RECT r{0, 0, 10, 10};
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(DrawTextW(dc(), nullptr, 3, &r, 0), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

}  // namespace
