/*
 * Checks that a repaint of the main window is composed off screen and reaches the window in one
 * copy, without an erase before it. Steps queued on a session run inside run_app and store what
 * they see in locals, which are checked once the application has exited. The main test records the
 * GDI calls of one forced paint and follows the handles from call to call, so it pins down both
 * the order and which DC or bitmap each call works on.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/probe_app.h"
#include "support/framework_harness.h"

namespace framework_test {
namespace {

namespace t = win32::testing;

// Where `function` first occurs in `trace` at or after `from`, or the trace's size.
size_t find_call(const std::vector<t::GdiCall>& trace, const std::string& function, size_t from = 0) {
  // The search includes `from` itself, so callers can pass the index of the previous match as long
  // as the next function has another name.
  for (size_t i = from; i < trace.size(); ++i) {
    if (trace[i].function == function) return i;
  }
  return trace.size();
}

// The client size in device pixels expected at each DPI. The base is 500 by 650 at 96; at 120 the
// height of 812.5 is expected as 812.
struct RepaintCase {
  int dpi;
  int width;
  int height;
};

class Repaint : public testing::TestWithParam<RepaintCase> {};

TEST_P(Repaint, DrawsIntoAnOffScreenBitmapAndCopiesItOnceReleasingEverything) {
  const RepaintCase& c = GetParam();
  Session session({.width = 1920, .height = 1200, .dpi = c.dpi});
  ProbeApp app;
  t::GdiCounts before;
  t::GdiCounts after;
  std::vector<t::GdiCall> trace;
  int paints_before = 0;
  std::optional<uint32_t> corner;
  std::optional<uint32_t> far_corner;
  session
      .then([&] {
        // Counted before the paint, so that any object the paint leaves behind shows up as a
        // difference.
        before = t::gdi_live_objects();
        paints_before = app.paints;
        t::start_gdi_trace();
        // Only marks the window as needing paint. WM_PAINT arrives once the step has returned to
        // the message loop, so the results are read in the next step.
        InvalidateRect(app.main(), nullptr, FALSE);
      })
      .then([&] {
        // Stopped before anything else runs, so the calls made while the application exits stay
        // out of the trace.
        t::stop_gdi_trace();
        trace = t::gdi_trace();
        after = t::gdi_live_objects();
        corner = t::presented_pixel(app.main(), {0, 0});
        // The last pixel inside the client area; together with the first it shows that the copy
        // spans the whole window.
        far_corner = t::presented_pixel(app.main(), {c.width - 1, c.height - 1});
      });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);

  EXPECT_EQ(app.paints, paints_before + 1);
  EXPECT_EQ(after, before);
  EXPECT_EQ(corner, t::rgb_of(PROBE_COLOUR));
  EXPECT_EQ(far_corner, t::rgb_of(PROBE_COLOUR));

  const size_t create_dc = find_call(trace, "CreateCompatibleDC");
  ASSERT_LT(create_dc, trace.size()) << t::to_string(trace);
  // These two handles tell the window's DC from the memory DC in all the checks below.
  const int64_t window_dc = trace[create_dc].args.at(0);
  const int64_t memory_dc = trace[create_dc].result;

  const size_t create_bitmap = find_call(trace, "CreateCompatibleBitmap", create_dc);
  ASSERT_LT(create_bitmap, trace.size()) << t::to_string(trace);
  // The bitmap takes the window's format, not the memory DC's monochrome one.
  EXPECT_EQ(trace[create_bitmap].args, (t::GdiArgs{window_dc, c.width, c.height}));
  const int64_t bitmap = trace[create_bitmap].result;

  const size_t select_bitmap = find_call(trace, "SelectObject", create_bitmap);
  ASSERT_LT(select_bitmap, trace.size());
  EXPECT_EQ(trace[select_bitmap].args, (t::GdiArgs{memory_dc, bitmap}));
  const int64_t previous_bitmap = trace[select_bitmap].result;

  const size_t clip_box = find_call(trace, "GetClipBox", select_bitmap);
  ASSERT_LT(clip_box, trace.size());
  // A new memory DC holds a bitmap of one pixel, so a full-size clip box shows that the frame's
  // bitmap is already selected.
  EXPECT_EQ(trace[clip_box].args, (t::GdiArgs{memory_dc, 0, 0, c.width, c.height}));

  const std::vector<t::GdiCall> blits = t::gdi_calls("BitBlt");
  ASSERT_EQ(blits.size(), 1u);
  EXPECT_EQ(blits[0].args,
            (t::GdiArgs{window_dc, 0, 0, c.width, c.height, memory_dc, 0, 0, int64_t{SRCCOPY}}));
  const size_t blit = find_call(trace, "BitBlt", clip_box);
  ASSERT_LT(blit, trace.size());

  // Searching from the copy onwards skips the SelectObject that put the bitmap in. The old bitmap
  // must return before the new one is deleted, as a bitmap still selected into a DC cannot be
  // deleted.
  const size_t restore = find_call(trace, "SelectObject", blit);
  ASSERT_LT(restore, trace.size());
  EXPECT_EQ(trace[restore].args, (t::GdiArgs{memory_dc, previous_bitmap}));
  const size_t delete_bitmap = find_call(trace, "DeleteObject", restore);
  ASSERT_LT(delete_bitmap, trace.size());
  EXPECT_EQ(trace[delete_bitmap].args, (t::GdiArgs{bitmap}));
  const size_t delete_dc = find_call(trace, "DeleteDC", delete_bitmap);
  ASSERT_LT(delete_dc, trace.size());
  EXPECT_EQ(trace[delete_dc].args, (t::GdiArgs{memory_dc}));
}

INSTANTIATE_TEST_SUITE_P(Dpi, Repaint,
                         testing::Values(RepaintCase{96, 500, 650}, RepaintCase{120, 625, 812},
                                         RepaintCase{144, 750, 975}),
                         [](const auto& info) { return "dpi" + std::to_string(info.param.dpi); });

TEST(Repaint, TheBackgroundIsNeverErased) {
  Session session;
  ProbeApp app;
  int erase_answers = 0;
  session.then([&] {
    // The class has no brush and the procedure claims the erase, so nothing is filled
    // behind the frame.
    HDC dc = GetDC(app.main());
    // A nonzero answer tells the system that the background is dealt with. The default procedure
    // would answer 0 for a class without a brush, so 1 has to come from the window's own
    // procedure.
    erase_answers = static_cast<int>(SendMessageW(app.main(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0));
    ReleaseDC(app.main(), dc);
  });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);
  EXPECT_EQ(erase_answers, 1);
}

}  // namespace
}  // namespace framework_test
