// Memory DCs, compatible bitmaps, selection and deletion rules, stock objects and counts.
#include <gtest/gtest.h>
#include <windows.h>

#include "driver/driver.h"
#include "gdi/process_dpi.h"
#include "gdi/window_dc.h"
#include "support/gdi_fixture.h"

namespace {

using gdi_test::GdiObject;
using gdi_test::GdiTest;
using gdi_test::MemoryDc;
using win32::testing::bitmap_pixels;
using win32::testing::gdi_live_objects;
using win32::testing::GdiCounts;

// Several tests compare gdi_live_objects() with absolute counts, so each has to begin with no
// objects left over from another.
class DcObjects : public GdiTest {};

// The screen DC that GetDC(NULL) hands out, owned for the test's scope.
struct ScreenDc {
  HDC dc = win32::gdi::create_window_dc(nullptr, win32::gdi::WindowTarget{});
  ScreenDc() = default;
  // A copy would release the same DC a second time, so copying is ruled out.
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  ~ScreenDc() { win32::gdi::release_window_dc(dc); }
};

TEST_F(DcObjects, ANewMemoryDcHoldsItsOwnOneByOneMonochromeBitmap) {
  MemoryDc memory;
  ASSERT_NE(memory.dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(memory.dc, BITSPIXEL), 1);
  RECT box{};
  EXPECT_EQ(GetClipBox(memory.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 1);
  EXPECT_EQ(box.bottom, 1);
  // The default bitmap is a real object that SelectObject hands back, yet it is not one of
  // the program's bitmaps.
  EXPECT_EQ(gdi_live_objects(), (GdiCounts{1, 0, 0, 0, 0}));
  ScreenDc screen;
  GdiObject<HBITMAP> colour(CreateCompatibleBitmap(screen.dc, 3, 3));
  // SelectObject returns the object it replaces, which is how the test gets hold of the default
  // bitmap.
  HGDIOBJ initial = SelectObject(memory.dc, colour.handle);
  ASSERT_NE(initial, nullptr);
  win32::testing::Pixels pixels = bitmap_pixels(HBITMAP(initial));
  EXPECT_EQ(pixels.width, 1);
  EXPECT_EQ(pixels.height, 1);
  // Deleting it is a no-op, as for a stock object, and it can be selected back.
  EXPECT_TRUE(DeleteObject(initial));
  // This also takes the colour bitmap out of the DC before its owner goes out of scope, which
  // happens ahead of the memory DC because it was declared later.
  EXPECT_EQ(SelectObject(memory.dc, initial), colour.handle);
  EXPECT_EQ(GetDeviceCaps(memory.dc, BITSPIXEL), 1);
}

TEST_F(DcObjects, ACompatibleBitmapTakesTheFormatOfItsDc) {
  ScreenDc screen;
  MemoryDc fresh;
  MemoryDc colour_holder;
  GdiObject<HBITMAP> held(CreateCompatibleBitmap(screen.dc, 2, 2));
  HGDIOBJ holder_default = SelectObject(colour_holder.dc, held.handle);
  const struct {
    const char* from;
    HDC dc;
    int bits;
  } cases[] = {
      {"screen DC", screen.dc, 32},
      {"memory DC with its default bitmap", fresh.dc, 1},
      {"memory DC holding a colour bitmap", colour_holder.dc, 32},
  };
  // The three cases show that the format follows the bitmap a memory DC holds at the moment, not
  // the kind of DC: the same kind gives 1 bit with its default bitmap and 32 with a colour one.
  for (const auto& c : cases) {
    GdiObject<HBITMAP> made(CreateCompatibleBitmap(c.dc, 5, 4));
    ASSERT_NE(made.handle, nullptr) << c.from;
    MemoryDc probe;
    // The depth is read through a DC, so each new bitmap is selected into a probe and BITSPIXEL is
    // asked there.
    HGDIOBJ probe_default = SelectObject(probe.dc, made.handle);
    EXPECT_EQ(GetDeviceCaps(probe.dc, BITSPIXEL), c.bits) << c.from;
    SelectObject(probe.dc, probe_default);
  }
  // The holder must let go first: held is declared after colour_holder and so is destroyed before
  // it, and a bitmap cannot be deleted while selected.
  SelectObject(colour_holder.dc, holder_default);
}

TEST_F(DcObjects, AnEmptySizeGivesAOneByOneBitmapAndANegativeSizeFails) {
  ScreenDc screen;
  // A zero on either side shrinks both: 0 by 10 gives a bitmap of 1 by 1, not 1 by 10.
  for (auto [cx, cy] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{0, 0}}) {
    GdiObject<HBITMAP> made(CreateCompatibleBitmap(screen.dc, cx, cy));
    win32::testing::Pixels pixels = bitmap_pixels(made.handle);
    EXPECT_EQ(pixels.width, 1) << cx << "x" << cy;
    EXPECT_EQ(pixels.height, 1) << cx << "x" << cy;
  }
  // Cleared first so that the error code checked below can only come from the failing call.
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(CreateCompatibleBitmap(screen.dc, -1, 5), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(DcObjects, ABitmapIsSelectedIntoOneMemoryDcAtATimeAndNeverIntoAWindowDc) {
  ScreenDc screen;
  MemoryDc first;
  MemoryDc second;
  GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen.dc, 4, 4));
  HGDIOBJ first_default = SelectObject(first.dc, bitmap.handle);
  ASSERT_NE(first_default, nullptr);
  // A refused selection must leave the second DC with its default bitmap, which is what it hands
  // back once the real selection succeeds.
  EXPECT_EQ(SelectObject(second.dc, bitmap.handle), nullptr);
  EXPECT_EQ(SelectObject(screen.dc, bitmap.handle), nullptr);
  // Selecting it again where it already is answers itself.
  EXPECT_EQ(SelectObject(first.dc, bitmap.handle), bitmap.handle);
  // Once the first DC lets go, the second may take it.
  SelectObject(first.dc, first_default);
  HGDIOBJ second_default = SelectObject(second.dc, bitmap.handle);
  EXPECT_NE(second_default, nullptr);
  // Another DC's default bitmap is not for sharing either.
  EXPECT_EQ(SelectObject(first.dc, second_default), nullptr);
  // Puts the default back so that the bitmap is free when its owner, declared last, is destroyed
  // first.
  SelectObject(second.dc, second_default);
}

TEST_F(DcObjects, DeleteObjectIsRefusedWhileSelectedAndSucceedsAfterDeselect) {
  ScreenDc screen;
  MemoryDc memory;
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Segoe UI");
  HBITMAP bitmap = CreateCompatibleBitmap(screen.dc, 2, 2);
  const HGDIOBJ objects[] = {brush, pen, font, bitmap};
  HGDIOBJ previous[4];
  // The four objects are of different kinds, so each replaces only the default of its own kind,
  // and previous[i] is what has to go back for objects[i].
  for (int i = 0; i < 4; ++i) previous[i] = SelectObject(memory.dc, objects[i]);
  for (HGDIOBJ object : objects) EXPECT_FALSE(DeleteObject(object)) << object;
  // The refused deletions change no count: two DCs, the screen's and the memory one, and one
  // object of each other kind.
  EXPECT_EQ(gdi_live_objects(), (GdiCounts{2, 1, 1, 1, 1}));
  // Getting each object back here proves that the refused deletion left it selected and valid.
  for (int i = 3; i >= 0; --i) EXPECT_EQ(SelectObject(memory.dc, previous[i]), objects[i]);
  for (HGDIOBJ object : objects) EXPECT_TRUE(DeleteObject(object)) << object;
}

TEST_F(DcObjects, ABrushSelectedIntoTwoDcsStaysUntilBothLetGo) {
  MemoryDc first;
  MemoryDc second;
  HBRUSH brush = CreateSolidBrush(RGB(7, 7, 7));
  HGDIOBJ old_first = SelectObject(first.dc, brush);
  HGDIOBJ old_second = SelectObject(second.dc, brush);
  SelectObject(first.dc, old_first);
  // One DC still holds the brush. A simple selected flag, cleared by the first DC, would wrongly
  // allow the deletion, so the selections have to be counted.
  EXPECT_FALSE(DeleteObject(brush));
  SelectObject(second.dc, old_second);
  EXPECT_TRUE(DeleteObject(brush));
}

// A plain handle is used in place of MemoryDc because the DC has to be deleted in the middle of
// the test, with the brush and bitmap still selected.
TEST_F(DcObjects, DeletingADcReleasesWhatItHeld) {
  ScreenDc screen;
  HDC memory = CreateCompatibleDC(nullptr);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  HBITMAP bitmap = CreateCompatibleBitmap(screen.dc, 2, 2);
  SelectObject(memory, brush);
  SelectObject(memory, bitmap);
  ASSERT_TRUE(DeleteDC(memory));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(DcObjects, StockObjectsAreSharedAndNeverDeleted) {
  const int indices[] = {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN, NULL_PEN, SYSTEM_FONT,
                         DEFAULT_GUI_FONT, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH};
  for (int index : indices) {
    HGDIOBJ stock = GetStockObject(index);
    ASSERT_NE(stock, nullptr) << index;
    EXPECT_EQ(GetStockObject(index), stock) << index;
    // Deletion answers TRUE but must have no effect; selecting the object into a fresh DC
    // afterwards proves that.
    EXPECT_TRUE(DeleteObject(stock)) << index;
    MemoryDc memory;
    HGDIOBJ previous = SelectObject(memory.dc, stock);
    EXPECT_NE(previous, nullptr) << "stock object " << index << " is still usable after DeleteObject";
    SelectObject(memory.dc, previous);
  }
  EXPECT_EQ(GetStockObject(-1), nullptr);
  // 9 is a gap in the stock object numbers, between NULL_PEN at 8 and the fonts that start at 10.
  EXPECT_EQ(GetStockObject(9), nullptr);
  // Neither the stock objects nor the memory DCs of the loop, which are gone by now, may show up
  // in the counts.
  EXPECT_EQ(gdi_live_objects(), GdiCounts{});
}

// The setters return the value they replace, so each first call reveals a starting default and a
// second one reads back what the first has set.
TEST_F(DcObjects, ADcStartsWithTheStockDefaultsAndTheTextState) {
  MemoryDc memory;
  EXPECT_EQ(SelectObject(memory.dc, GetStockObject(BLACK_BRUSH)), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(memory.dc, GetStockObject(NULL_PEN)), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(memory.dc, GetStockObject(DEFAULT_GUI_FONT)), GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(SetBkMode(memory.dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetBkMode(memory.dc, OPAQUE), TRANSPARENT);
  EXPECT_EQ(SetTextColor(memory.dc, RGB(10, 20, 30)), RGB(0, 0, 0));
  EXPECT_EQ(SetTextColor(memory.dc, RGB(0, 0, 0)), RGB(10, 20, 30));
  SetLastError(ERROR_SUCCESS);
  // An unknown mode answers 0, which is neither TRANSPARENT nor OPAQUE, so a caller can tell the
  // refusal from a previous mode.
  EXPECT_EQ(SetBkMode(memory.dc, 7), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(DcObjects, CountsFollowEachKind) {
  ScreenDc screen;
  // The screen DC counts as a DC like a memory one, so the first count is already 1 before
  // anything else is made.
  EXPECT_EQ(gdi_live_objects(), (GdiCounts{1, 0, 0, 0, 0}));
  GdiObject<HBRUSH> brush(CreateSolidBrush(0));
  GdiObject<HPEN> pen(CreatePen(PS_NULL, 0, 0));
  GdiObject<HFONT> font(CreateFontW(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr));
  GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen.dc, 1, 1));
  EXPECT_EQ(gdi_live_objects(), (GdiCounts{1, 1, 1, 1, 1}));
}

TEST_F(DcObjects, PensOfStylesLeftOutAreRefused) {
  // Style 1 is PS_DASH. Refusing it tells the caller that the style is missing, where a solid pen
  // in its place would hide that.
  const int dash = 1;
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(CreatePen(dash, 1, 0), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// The memory DC has no screen of its own, yet it must report the screen's 144 DPI. For the screen
// DC the clip box ends at the full 1920 by 1080.
TEST_F(DcObjects, DeviceCapsComeFromTheScreen) {
  use_screen_dpi(144);
  MemoryDc memory;
  ScreenDc screen;
  EXPECT_EQ(GetDeviceCaps(memory.dc, LOGPIXELSX), 144);
  EXPECT_EQ(GetDeviceCaps(memory.dc, LOGPIXELSY), 144);
  EXPECT_EQ(GetDeviceCaps(screen.dc, HORZRES), 1920);
  EXPECT_EQ(GetDeviceCaps(screen.dc, VERTRES), 1080);
  EXPECT_EQ(GetDeviceCaps(screen.dc, BITSPIXEL), 32);
  RECT box{};
  EXPECT_EQ(GetClipBox(screen.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 1920);
  EXPECT_EQ(box.bottom, 1080);
}

TEST_F(DcObjects, AProcessThatIsNotDpiAwareSees96) {
  use_screen_dpi(144);
  win32::reset_dpi_awareness();
  MemoryDc memory;
  EXPECT_EQ(GetDeviceCaps(memory.dc, LOGPIXELSX), 96);
  EXPECT_DOUBLE_EQ(win32::testing::font_info(HFONT(GetStockObject(DEFAULT_GUI_FONT))).em_pixels, 11.0);
  SetProcessDPIAware();
  // The same memory DC answers 96 before the call and 144 after it, so the DPI is worked out when
  // asked for and not stored when the DC is created.
  EXPECT_EQ(GetDeviceCaps(memory.dc, LOGPIXELSX), 144);
}

TEST_F(DcObjects, WithoutADriverTheDpiIs96) {
  // With no driver there is no screen to measure: the width is reported as 0, while the DPI keeps
  // a usable 96 so that code scaling by it still works.
  win32::install_display_driver(nullptr);
  MemoryDc memory;
  EXPECT_EQ(GetDeviceCaps(memory.dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(memory.dc, HORZRES), 0);
}

// Drawing on the screen DC reports success although it has no cairo context and no pixels to read.
// As a BitBlt target it is accepted in the same way, but as a source it has nothing to give, so
// that copy must fail.
TEST_F(DcObjects, TheScreenDcDrawsNowhereAndCannotBeCopiedFrom) {
  ScreenDc screen;
  RECT box{0, 0, 40, 20};
  EXPECT_NE(FillRect(screen.dc, &box, HBRUSH(GetStockObject(BLACK_BRUSH))), 0);
  EXPECT_TRUE(RoundRect(screen.dc, 0, 0, 40, 20, 6, 6));
  EXPECT_GT(DrawTextW(screen.dc, u"text", -1, &box, DT_SINGLELINE), 0);
  EXPECT_EQ(win32::gdi::cairo_of(screen.dc), nullptr);
  EXPECT_EQ(win32::testing::dc_pixel(screen.dc, 0, 0), CLR_INVALID);
  gdi_test::Canvas canvas(4, 4, RGB(255, 255, 255));
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(BitBlt(canvas.dc(), 0, 0, 4, 4, screen.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(BitBlt(screen.dc, 0, 0, 4, 4, canvas.dc(), 0, 0, SRCCOPY));
}

TEST_F(DcObjects, DeleteDcRefusesAWindowDc) {
  ScreenDc screen;
  SetLastError(ERROR_SUCCESS);
  // The refusal must leave the DC alive, because the ScreenDc destructor still has to release it.
  EXPECT_FALSE(DeleteDC(screen.dc));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  // ...and release_window_dc refuses a memory DC.
  MemoryDc memory;
  // The error code is not cleared before this call, but the one left by DeleteDC is different, so
  // the check still proves that this refusal set its own.
  EXPECT_FALSE(win32::gdi::release_window_dc(memory.dc));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

}  // namespace
