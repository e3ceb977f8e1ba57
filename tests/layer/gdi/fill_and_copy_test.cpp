// FillRect, GetClipBox and BitBlt on memory and window DCs, with the monochrome rules.
#include <gtest/gtest.h>
#include <windows.h>

#include <limits>

#include "gdi/window_dc.h"
#include "support/gdi_fixture.h"

namespace {

using gdi_test::Canvas;
using gdi_test::GdiObject;
using gdi_test::GdiTest;
using gdi_test::MemoryDc;
using win32::testing::dc_pixel;

// Paints small surfaces with brushes or block copies, then reads pixels back to see exactly which
// ones changed. Targets are a Canvas, a memory DC holding a monochrome bitmap, or a WindowImage,
// whose pixels can also be read outside the DC's clip. Rectangles are half open throughout, so
// right and bottom name the first pixel left untouched. Tests that select a bitmap by hand select
// the old one back before their wrappers are destroyed.
class FillAndCopy : public GdiTest {};

constexpr COLORREF white = RGB(255, 255, 255);
constexpr COLORREF black = RGB(0, 0, 0);
// All three channels differ in both colours, so a swap of red and blue shows up as a mismatch.
constexpr COLORREF red = RGB(200, 30, 40);
constexpr COLORREF blue = RGB(20, 40, 220);

// A window's backing image and a window DC drawing into it at an origin, with a clip.
struct WindowImage {
  cairo_surface_t* surface;
  HDC dc;
  WindowImage(int width, int height, int origin_x, int origin_y, RECT clip)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {
    // A new ARGB32 surface starts out transparent black; painting it white lets the tests
    // recognise untouched pixels.
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    // The window handle is just an integer cast to HWND, which a test later expects back from
    // window_of_dc. The clip is given in the DC's coordinates, not the image's.
    dc = win32::gdi::create_window_dc(reinterpret_cast<HWND>(uintptr_t(0x1234)),
                                      win32::gdi::WindowTarget{surface, origin_x, origin_y, clip});
  }
  // A copy would release the same DC and destroy the same surface twice.
  WindowImage(const WindowImage&) = delete;
  WindowImage& operator=(const WindowImage&) = delete;
  ~WindowImage() {
    // The DC draws into the surface, so it goes first.
    win32::gdi::release_window_dc(dc);
    cairo_surface_destroy(surface);
  }
  // Takes image coordinates, so the DC's origin has to be added by the caller: DC point (0, 0)
  // with origin (5, 4) is at(5, 4).
  COLORREF at(int x, int y) const {
    // Cairo requires a flush before the image memory is read directly.
    cairo_surface_flush(surface);
    // The stride is in bytes, so the row offset is applied to the byte pointer before the cast to
    // 32-bit pixels.
    auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                                 y * cairo_image_surface_get_stride(surface));
    uint32_t p = row[x];
    // Cairo keeps red in bits 16 to 23, while a COLORREF keeps it in the low byte, so the channels
    // are repacked and alpha is dropped.
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
};

TEST_F(FillAndCopy, FillRectCoversLeftAndTopButNotRightAndBottom) {
  Canvas canvas(10, 10, white);
  GdiObject<HBRUSH> brush(CreateSolidBrush(red));
  RECT r{2, 3, 6, 8};
  EXPECT_NE(FillRect(canvas.dc(), &r, brush.handle), 0);
  win32::testing::Pixels p = canvas.pixels();
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      // Columns 2 to 5 and rows 3 to 7 are filled, 20 pixels in all.
      bool inside = x >= 2 && x < 6 && y >= 3 && y < 8;
      EXPECT_EQ(p.at(x, y), inside ? win32::testing::rgb_of(red) : 0xFFFFFFu) << x << "," << y;
    }
}

TEST_F(FillAndCopy, FillRectTakesASystemColourIndexPlusOne) {
  Canvas canvas(4, 4, black);
  RECT all{0, 0, 4, 4};
  // The added one keeps system colour index 0 distinct from a null brush handle.
  EXPECT_NE(FillRect(canvas.dc(), &all, reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1))), 0);
  EXPECT_EQ(dc_pixel(canvas.dc(), 1, 1), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), white);
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), black);
}

TEST_F(FillAndCopy, TheNullBrushAndEmptyRectanglesPaintNothing) {
  Canvas canvas(4, 4, white);
  RECT all{0, 0, 4, 4};
  // Painting with the null brush still counts as success, although no pixel changes.
  EXPECT_NE(FillRect(canvas.dc(), &all, HBRUSH(GetStockObject(NULL_BRUSH))), 0);
  GdiObject<HBRUSH> brush(CreateSolidBrush(red));
  RECT inverted{3, 3, 1, 1};
  FillRect(canvas.dc(), &inverted, brush.handle);
  for (uint32_t pixel : canvas.pixels().rgb) EXPECT_EQ(pixel, 0xFFFFFFu);
}

TEST_F(FillAndCopy, DrawingOnAMonochromeBitmapLeavesOnlyBlackAndWhite) {
  MemoryDc memory;  // holds its 1x1 monochrome default
  // A compatible bitmap takes its format from the bitmap the DC currently holds. The memory DC
  // still has its monochrome default, so this one is monochrome too.
  GdiObject<HBITMAP> mono(CreateCompatibleBitmap(memory.dc, 4, 1));
  HGDIOBJ old = SelectObject(memory.dc, mono.handle);
  GdiObject<HBRUSH> light(CreateSolidBrush(RGB(200, 200, 180)));
  GdiObject<HBRUSH> dark(CreateSolidBrush(RGB(90, 60, 60)));
  RECT left{0, 0, 2, 1}, right{2, 0, 4, 1};
  FillRect(memory.dc, &left, light.handle);
  FillRect(memory.dc, &right, dark.handle);
  // Neither brush is pure black or white: the light one lands on white and the dark one on black.
  EXPECT_EQ(dc_pixel(memory.dc, 0, 0), white);
  EXPECT_EQ(dc_pixel(memory.dc, 3, 0), black);
  // Wrappers are destroyed in reverse order, the bitmap before its DC, and a bitmap cannot be
  // deleted while selected.
  SelectObject(memory.dc, old);
}

TEST_F(FillAndCopy, AWindowDcDrawsAtItsOriginAndOnlyInsideItsClip) {
  WindowImage window(40, 30, 5, 4, RECT{0, 0, 10, 10});
  RECT box{};
  EXPECT_EQ(GetClipBox(window.dc, &box), SIMPLEREGION);
  // The clip box is reported in DC coordinates, so right is 10 and not 15.
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(box.bottom, 10);
  GdiObject<HBRUSH> brush(CreateSolidBrush(blue));
  RECT wide{-5, -5, 30, 30};
  FillRect(window.dc, &wide, brush.handle);
  // Origin (5, 4) plus a 10 by 10 clip covers image columns 5 to 14 and rows 4 to 13. The checks
  // take the first and last pixel inside and their neighbours just outside.
  EXPECT_EQ(window.at(5, 4), blue);
  EXPECT_EQ(window.at(14, 13), blue);
  EXPECT_EQ(window.at(15, 13), white);
  EXPECT_EQ(window.at(4, 4), white);
  EXPECT_EQ(window.at(14, 14), white);
  EXPECT_EQ(dc_pixel(window.dc, 0, 0), blue);
  bool is_window = false;
  EXPECT_EQ(win32::gdi::window_of_dc(window.dc, &is_window), reinterpret_cast<HWND>(uintptr_t(0x1234)));
  EXPECT_TRUE(is_window);
  EXPECT_NE(win32::gdi::cairo_of(window.dc), nullptr);
}

TEST_F(FillAndCopy, AClipOutsideTheImageIsANullRegion) {
  WindowImage window(20, 20, 0, 0, RECT{30, 30, 40, 40});
  // Starting from ones shows that the zeros are written by the call.
  RECT box{1, 1, 1, 1};
  EXPECT_EQ(GetClipBox(window.dc, &box), NULLREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 0);
}

TEST_F(FillAndCopy, BitBltCopiesAndClipsOnTheDestination) {
  Canvas source(8, 8, red);
  Canvas target(6, 6, white);
  // Copy a 4x4 block to (4, 4): only the 2x2 inside the target lands.
  EXPECT_TRUE(BitBlt(target.dc(), 4, 4, 4, 4, source.dc(), 0, 0, SRCCOPY));
  win32::testing::Pixels p = target.pixels();
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(p.at(x, y), x >= 4 && y >= 4 ? win32::testing::rgb_of(red) : 0xFFFFFFu) << x << "," << y;
}

TEST_F(FillAndCopy, BitBltIntoAWindowKeepsToTheWindowsClip) {
  Canvas source(20, 20, red);
  WindowImage window(30, 30, 2, 2, RECT{0, 0, 8, 8});
  EXPECT_TRUE(BitBlt(window.dc, 0, 0, 20, 20, source.dc(), 0, 0, SRCCOPY));
  // The 20 by 20 block is cut to the 8 by 8 clip, which from origin (2, 2) reaches image pixels 2
  // to 9.
  EXPECT_EQ(window.at(2, 2), red);
  EXPECT_EQ(window.at(9, 9), red);
  EXPECT_EQ(window.at(10, 9), white);
  EXPECT_EQ(window.at(1, 1), white);
}

TEST_F(FillAndCopy, BitBltWithinOneBitmapHandlesOverlap) {
  Canvas canvas(6, 1, white);
  // Paint 0..5 with distinct colours, then shift right by two.
  for (int x = 0; x < 6; ++x) {
    GdiObject<HBRUSH> brush(CreateSolidBrush(RGB(x * 40, 0, 0)));
    RECT r{x, 0, x + 1, 1};
    FillRect(canvas.dc(), &r, brush.handle);
  }
  // The reds start as 0, 40, 80, 120, 160, 200, and the first four move two places right. A plain
  // left-to-right copy in place would reread pixels it had already overwritten and end with 0, 40,
  // 0, 40, 0, 40.
  EXPECT_TRUE(BitBlt(canvas.dc(), 2, 0, 4, 1, canvas.dc(), 0, 0, SRCCOPY));
  const int expected_red[6] = {0, 40, 0, 40, 80, 120};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(dc_pixel(canvas.dc(), x, 0), RGB(expected_red[x], 0, 0)) << x;
  // And vertically, upward and downward.
  Canvas tall(1, 4, white);
  for (int y = 0; y < 4; ++y) {
    GdiObject<HBRUSH> brush(CreateSolidBrush(RGB(0, y * 50, 0)));
    RECT r{0, y, 1, y + 1};
    FillRect(tall.dc(), &r, brush.handle);
  }
  // Rows 0 to 2 move down by one. Copying from the top in place would smear row 0 over the whole
  // column, leaving green at 0 everywhere.
  EXPECT_TRUE(BitBlt(tall.dc(), 0, 1, 1, 3, tall.dc(), 0, 0, SRCCOPY));
  const int expected_green[4] = {0, 0, 50, 100};
  for (int y = 0; y < 4; ++y) EXPECT_EQ(dc_pixel(tall.dc(), 0, y), RGB(0, expected_green[y], 0)) << y;
}

TEST_F(FillAndCopy, MonochromeToColourUsesTheDestinationsTextAndBackgroundColours) {
  MemoryDc mono_dc;
  GdiObject<HBITMAP> mono(CreateCompatibleBitmap(mono_dc.dc, 2, 1));
  HGDIOBJ old = SelectObject(mono_dc.dc, mono.handle);
  RECT left{0, 0, 1, 1};
  FillRect(mono_dc.dc, &left, HBRUSH(GetStockObject(WHITE_BRUSH)));  // (1,0) stays black
  // The starting grey matches neither expected colour, so a pixel the copy missed would fail.
  Canvas target(2, 1, RGB(9, 9, 9));
  SetTextColor(target.dc(), red);
  SetBkMode(target.dc(), OPAQUE);
  EXPECT_TRUE(BitBlt(target.dc(), 0, 0, 2, 1, mono_dc.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(dc_pixel(target.dc(), 0, 0), white);  // the default background colour
  EXPECT_EQ(dc_pixel(target.dc(), 1, 0), red);
  SelectObject(mono_dc.dc, old);
}

TEST_F(FillAndCopy, ColourToMonochromeMakesTheSourcesBackgroundColourWhite) {
  Canvas source(2, 1, blue);
  RECT right{1, 0, 2, 1};
  FillRect(source.dc(), &right, HBRUSH(GetStockObject(WHITE_BRUSH)));
  MemoryDc mono_dc;
  GdiObject<HBITMAP> mono(CreateCompatibleBitmap(mono_dc.dc, 2, 1));
  HGDIOBJ old = SelectObject(mono_dc.dc, mono.handle);
  RECT all{0, 0, 2, 1};
  // Starting all white means the black pixel checked below must come from the copy.
  FillRect(mono_dc.dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  // With the source's background colour set to blue, blue turns white and white black.
  EXPECT_EQ(SetBkColor(source.dc(), blue), white);
  EXPECT_TRUE(BitBlt(mono_dc.dc, 0, 0, 2, 1, source.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(dc_pixel(mono_dc.dc, 0, 0), white);
  EXPECT_EQ(dc_pixel(mono_dc.dc, 1, 0), black);
  SelectObject(mono_dc.dc, old);
}

TEST_F(FillAndCopy, FarOffCoordinatesClipLikeAnyOthers) {
  constexpr int lo = std::numeric_limits<int>::min();
  constexpr int hi = std::numeric_limits<int>::max();
  Canvas canvas(4, 4, white);
  GdiObject<HBRUSH> brush(CreateSolidBrush(red));
  // The width here is 4294967295, more than an int can hold, so clipping cannot rely on right
  // minus left in int arithmetic.
  RECT everything{lo, lo, hi, hi};
  EXPECT_NE(FillRect(canvas.dc(), &everything, brush.handle), 0);
  for (uint32_t pixel : canvas.pixels().rgb) EXPECT_EQ(pixel, win32::testing::rgb_of(red));
  Canvas source(4, 4, blue);
  // None of the three copies has a pixel to move. The first starts far past the canvas, the second
  // reads from columns far left of the source, and the third ends at lo + hi = -1, just short of
  // column 0. Each still reports success, and the red checked below survives.
  EXPECT_TRUE(BitBlt(canvas.dc(), hi - 1, hi - 1, hi, hi, source.dc(), 0, 0, SRCCOPY));
  EXPECT_TRUE(BitBlt(canvas.dc(), 0, 0, hi, hi, source.dc(), lo, lo, SRCCOPY));
  EXPECT_TRUE(BitBlt(canvas.dc(), lo, lo, hi, hi, source.dc(), hi, hi, SRCCOPY));
  EXPECT_EQ(dc_pixel(canvas.dc(), 0, 0), red);
  EXPECT_TRUE(RoundRect(canvas.dc(), lo, lo, hi, hi, lo, lo));
  RECT text_box{lo, lo, hi, hi};
  // For shapes and text at these extremes only the return values are checked, not the pixels.
  EXPECT_GT(DrawTextW(canvas.dc(), u"far", -1, &text_box, DT_SINGLELINE | DT_VCENTER | DT_CENTER), 0);
  RECT wrapped{lo, 0, hi, 4};
  EXPECT_GT(DrawTextW(canvas.dc(), u"far away", -1, &wrapped, DT_WORDBREAK | DT_CALCRECT), 0);
}

TEST_F(FillAndCopy, BitBltRefusesRasterOperationsOtherThanSourceCopy) {
  Canvas source(2, 2, red);
  Canvas target(2, 2, white);
  const DWORD patcopy = 0x00F00021;
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(BitBlt(target.dc(), 0, 0, 2, 2, source.dc(), 0, 0, patcopy));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  // The refused call must leave the target as it was.
  EXPECT_EQ(dc_pixel(target.dc(), 0, 0), white);
}

}  // namespace
