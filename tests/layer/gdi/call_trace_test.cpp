// The GDI call trace that tests read: what it records, when, and how it prints.
#include <gtest/gtest.h>
#include <windows.h>

#include "support/gdi_fixture.h"

namespace {

using gdi_test::GdiTest;
using win32::testing::gdi_trace;
using win32::testing::GdiCall;
using win32::testing::value_of;

// The first test reads the trace without starting it, so it relies on the fixture for one that is
// running and empty.
class CallTrace : public GdiTest {};

TEST_F(CallTrace, RecordsCallsWithArgumentsAndResultsInOrder) {
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  BOOL deleted = DeleteObject(brush);
  BOOL again = DeleteObject(brush);
  const std::vector<GdiCall> expected = {
      {"CreateSolidBrush", {RGB(1, 2, 3)}, u"", value_of(brush)},
      {"DeleteObject", {value_of(brush)}, u"", deleted},
      {"DeleteObject", {value_of(brush)}, u"", again},
  };
  EXPECT_EQ(gdi_trace(), expected);
  // The expected list takes its results from the calls themselves, so it would match any answer.
  // These two lines pin down that the first deletion succeeds and the second fails.
  EXPECT_EQ(deleted, TRUE);
  EXPECT_EQ(again, FALSE);
}

TEST_F(CallTrace, StopsClearsAndRestarts) {
  win32::testing::stop_gdi_trace();
  DeleteObject(CreateSolidBrush(0));
  EXPECT_TRUE(gdi_trace().empty());
  win32::testing::start_gdi_trace();
  GetStockObject(WHITE_PEN);
  // One entry, not three: the calls made while the trace was stopped are not added when it
  // restarts.
  ASSERT_EQ(gdi_trace().size(), 1u);
  win32::testing::clear_gdi_trace();
  EXPECT_TRUE(gdi_trace().empty());
}

TEST_F(CallTrace, AFilterKeepsOnlyTheCallsItNamesUntilTheNextStart) {
  win32::testing::start_gdi_trace([](std::string_view function) { return function == "DeleteObject"; });
  HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
  GetStockObject(WHITE_PEN);
  DeleteObject(brush);
  const std::vector<GdiCall> expected = {{"DeleteObject", {value_of(brush)}, u"", TRUE}};
  EXPECT_EQ(gdi_trace(), expected);
  win32::testing::start_gdi_trace();
  GetStockObject(WHITE_PEN);
  // Starting again drops both the filter and the record of the deletion, so only the new call is
  // there.
  ASSERT_EQ(gdi_trace().size(), 1u);
  EXPECT_EQ(gdi_trace()[0].function, "GetStockObject");
}

TEST_F(CallTrace, KeepsTextsAsCountedAndPicksCallsByName) {
  gdi_test::MemoryDc memory;
  RECT r{0, 0, 40, 20};
  // The count of 7 runs past the embedded null, and all 7 units must be kept. With -1 the text
  // ends at its terminator.
  DrawTextW(memory.dc, u"abc\0def", 7, &r, DT_SINGLELINE | DT_CALCRECT);
  DrawTextW(memory.dc, u"xyz", -1, &r, DT_SINGLELINE | DT_CALCRECT);
  const std::vector<GdiCall> draws = win32::testing::gdi_calls("DrawTextW");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].text, std::u16string(u"abc\0def", 7));
  // The text has a field of its own, so args[1] is the count as passed and args[4] the rectangle's
  // right edge.
  EXPECT_EQ(draws[0].args[1], 7);
  EXPECT_EQ(draws[1].text, u"xyz");
  EXPECT_EQ(draws[1].args[1], -1);
  // The rectangle is recorded as given, before DT_CALCRECT changed it.
  EXPECT_EQ(draws[0].args[4], 40);
}

TEST_F(CallTrace, PrintsOneCallPerLine) {
  // The large handle is expected in hexadecimal, while the small values, 255 among them, are
  // expected in decimal.
  const GdiCall create{"CreatePen", {PS_SOLID, 2, 255}, u"", 0x5000400000004};
  const GdiCall font{"CreateFontW", {-14, 0}, u"Segoe UI", 7};
  EXPECT_EQ(win32::testing::to_string(create), "CreatePen(0, 2, 255) -> 0x5000400000004");
  EXPECT_EQ(win32::testing::to_string(font), "CreateFontW(-14, 0, u\"Segoe UI\") -> 7");
  EXPECT_EQ(win32::testing::to_string(std::vector<GdiCall>{create, font}),
            "CreatePen(0, 2, 255) -> 0x5000400000004\nCreateFontW(-14, 0, u\"Segoe UI\") -> 7\n");
}

}  // namespace
