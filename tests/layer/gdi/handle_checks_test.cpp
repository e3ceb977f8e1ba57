// A bad GDI handle is refused with the platform's failure value and ERROR_INVALID_HANDLE,
// whether it is null, deleted, of another kind or never issued.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

#include "support/gdi_fixture.h"

namespace {

using gdi_test::GdiTest;
using gdi_test::MemoryDc;

// Passes unusable handles to GDI calls and expects each call's own failure value together with the
// error code. Wherever the code is read, the last error is cleared first, so a leftover from an
// earlier call cannot pass for the expected one. The stale handles come from make_dead_handles,
// which creates real objects and deletes them. Live objects are used beside them to show that a
// refusal changes nothing else.
class HandleChecks : public GdiTest {};

// Handles of every kind that no longer name anything.
struct DeadHandles {
  // These are bare values that own nothing, so there is nothing to clean up.
  HDC dc;
  HBRUSH brush;
  HPEN pen;
  HFONT font;
  HBITMAP bitmap;
};

DeadHandles make_dead_handles() {
  DeadHandles dead{};
  dead.dc = CreateCompatibleDC(nullptr);
  dead.brush = CreateSolidBrush(RGB(1, 2, 3));
  dead.pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  dead.font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Segoe UI");
  // The bitmap needs the DC alive to be created, so it is made before the deletions begin.
  dead.bitmap = CreateCompatibleBitmap(dead.dc, 4, 4);
  // Googletest's fatal ASSERT macros only work in functions returning void, so the deletions here
  // use EXPECT.
  EXPECT_TRUE(DeleteObject(dead.bitmap));
  EXPECT_TRUE(DeleteDC(dead.dc));
  EXPECT_TRUE(DeleteObject(dead.brush));
  EXPECT_TRUE(DeleteObject(dead.pen));
  EXPECT_TRUE(DeleteObject(dead.font));
  return dead;
}

// A value shaped like a handle that the layer never issued.
HGDIOBJ forged() { return reinterpret_cast<HGDIOBJ>(uintptr_t(0x0004'0001'0000'7777ull)); }

TEST_F(HandleChecks, DeleteObjectRefusesNullStaleAndForgedHandles) {
  DeadHandles dead = make_dead_handles();
  // The casts give every entry the one type that the braced list needs.
  for (HGDIOBJ bad : {HGDIOBJ(nullptr), HGDIOBJ(dead.brush), HGDIOBJ(dead.pen), HGDIOBJ(dead.font),
                      HGDIOBJ(dead.bitmap), forged(), HGDIOBJ(dead.dc)}) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(DeleteObject(bad)) << bad;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE)) << bad;
  }
}

TEST_F(HandleChecks, SelectObjectRefusesBadObjectsAndLeavesTheDcAlone) {
  DeadHandles dead = make_dead_handles();
  MemoryDc memory;
  // The live DC at the end of the list is a valid handle, but a DC is not something that can be
  // selected into a DC.
  for (HGDIOBJ bad : {HGDIOBJ(nullptr), HGDIOBJ(dead.brush), HGDIOBJ(dead.font), HGDIOBJ(dead.bitmap), forged(),
                      HGDIOBJ(memory.dc)}) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(SelectObject(memory.dc, bad), nullptr) << bad;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE)) << bad;
  }
  // The DC still holds its defaults: selecting a stock brush answers the default one.
  EXPECT_EQ(SelectObject(memory.dc, GetStockObject(BLACK_BRUSH)), GetStockObject(WHITE_BRUSH));
}

TEST_F(HandleChecks, DcFunctionsRefuseADeletedDc) {
  DeadHandles dead = make_dead_handles();
  // Gives BitBlt one valid end, so a failure can only come from the deleted DC at the other.
  MemoryDc live;
  HDC d = dead.dc;
  // Each lambda answers true when its call returned that function's own failure value, such as
  // CLR_INVALID for a colour or ERROR for a region. This lets one loop check calls with different
  // return types.
  const struct {
    const char* call;
    std::function<bool()> fails;
  } cases[] = {
      {"SelectObject", [&] { return SelectObject(d, GetStockObject(BLACK_PEN)) == nullptr; }},
      {"DeleteDC", [&] { return DeleteDC(d) == FALSE; }},
      {"GetDeviceCaps", [&] { return GetDeviceCaps(d, LOGPIXELSX) == 0; }},
      {"SetBkMode", [&] { return SetBkMode(d, TRANSPARENT) == 0; }},
      {"SetTextColor", [&] { return SetTextColor(d, RGB(1, 1, 1)) == CLR_INVALID; }},
      {"GetClipBox", [&] { RECT box; return GetClipBox(d, &box) == ERROR; }},
      {"CreateCompatibleDC", [&] { return CreateCompatibleDC(d) == nullptr; }},
      {"CreateCompatibleBitmap", [&] { return CreateCompatibleBitmap(d, 2, 2) == nullptr; }},
      {"RoundRect", [&] { return RoundRect(d, 0, 0, 5, 5, 2, 2) == FALSE; }},
      {"FillRect", [&] { RECT box{0, 0, 2, 2}; return FillRect(d, &box, HBRUSH(GetStockObject(BLACK_BRUSH))) == 0; }},
      {"DrawTextW", [&] { RECT box{0, 0, 50, 20}; return DrawTextW(d, u"x", 1, &box, 0) == 0; }},
      {"BitBlt to", [&] { return BitBlt(d, 0, 0, 1, 1, live.dc, 0, 0, SRCCOPY) == FALSE; }},
      {"BitBlt from", [&] { return BitBlt(live.dc, 0, 0, 1, 1, d, 0, 0, SRCCOPY) == FALSE; }},
  };
  for (const auto& c : cases) {
    SetLastError(ERROR_SUCCESS);
    // The call's name is printed on failure, since the loop would otherwise not show which entry
    // broke.
    EXPECT_TRUE(c.fails()) << c.call;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE)) << c.call;
  }
}

TEST_F(HandleChecks, AHandleOfTheWrongKindIsRefusedWhereAnotherKindIsExpected) {
  MemoryDc memory;
  // This brush is alive, so the refusal below rests on its kind and not on staleness.
  gdi_test::GdiObject<HBRUSH> brush(CreateSolidBrush(RGB(9, 9, 9)));
  RECT box{0, 0, 1, 1};
  // A brush handle where a DC is expected, and a DC where a brush is expected.
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(GetDeviceCaps(reinterpret_cast<HDC>(brush.handle), LOGPIXELSX), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(FillRect(memory.dc, &box, reinterpret_cast<HBRUSH>(memory.dc)), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(HandleChecks, AStaleHandleNeverReachesTheObjectThatReusedItsSlot) {
  HBRUSH first = CreateSolidBrush(RGB(1, 1, 1));
  ASSERT_TRUE(DeleteObject(first));
  gdi_test::GdiObject<HBRUSH> second(CreateSolidBrush(RGB(2, 2, 2)));
  // The two values must differ even if the second brush took the first one's place, or the stale
  // handle would name a live object.
  ASSERT_NE(first, second.handle);
  // If this delete reached the newer brush, selecting that brush below would fail.
  EXPECT_FALSE(DeleteObject(first));
  // The newer brush is still alive and usable.
  MemoryDc memory;
  EXPECT_NE(SelectObject(memory.dc, second.handle), nullptr);
  // Puts a stock brush back so that the second brush is no longer selected when the wrappers are
  // destroyed.
  SelectObject(memory.dc, GetStockObject(WHITE_BRUSH));
}

}  // namespace
