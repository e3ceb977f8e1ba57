/*
 * Runs the application in a harness session at a chosen DPI, captures its window image and the GDI
 * calls of one repaint, and checks both against expected geometry and colours. The window tests go
 * through frame_after, which returns a Frame, and then read pixels inside rectangles that device()
 * scales from logical units at 96 DPI. The parameterised fixture keeps one unclicked frame per
 * DPI, so its tests share a run. The last two tests need no window: they call paint on a memory
 * bitmap, which lets them set the status text first. Colours and rectangles are written out here,
 * so a change to the painter's look or layout has to be mirrored in these constants.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "app/observed_app.h"
#include "support/framework_harness.h"

namespace app_test {
namespace {

using framework_test::Image;
using framework_test::Session;
using mockui::LogicalRect;
namespace t = win32::testing;

constexpr COLORREF PAGE = RGB(246, 247, 250);
constexpr COLORREF ACCENT = RGB(124, 77, 255);
constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF INK = RGB(24, 32, 51);
constexpr COLORREF MUTED = RGB(110, 119, 136);
constexpr COLORREF SETTINGS_GREY = RGB(233, 235, 242);
constexpr COLORREF SELECTED_FILL = RGB(238, 233, 255);
constexpr COLORREF OUTLINE = RGB(224, 227, 235);
constexpr COLORREF SECOND_THUMBNAIL = RGB(183, 166, 248);
// A colour the painter starts to use belongs here as well; otherwise the palette test reports it,
// unless it happens to lie on a blend of two entries.
constexpr COLORREF PALETTE[] = {PAGE,          ACCENT,        WHITE,   INK,             MUTED,
                                SETTINGS_GREY, SELECTED_FILL, OUTLINE, SECOND_THUMBNAIL};

// Where the painter puts a logical value: the nearest device pixel, halves up.
int to_device(int value, float scale) { return static_cast<int>(static_cast<float>(value) * scale + 0.5f); }

// Each edge is scaled on its own rather than as a left plus a scaled width, so rectangles that
// share a logical edge share the device edge too. CAPTURE_BUTTON at 1.5 has its top at 291 * 1.5 =
// 436.5, which becomes 437.
RECT device(const LogicalRect& r, float scale) {
  return RECT{to_device(r.left, scale), to_device(r.top, scale), to_device(r.right, scale), to_device(r.bottom, scale)};
}

// Tests compare these strings instead of raw COLORREF values so that a failure prints the channels
// in decimal. The longest result, with three channels of 255, has 18 characters and fits the
// buffer.
std::string colour_name(COLORREF c) {
  char text[32];
  std::snprintf(text, sizeof(text), "RGB(%d, %d, %d)", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

// live_before and live_after bracket the traced repaint, so equal counts mean that the repaint
// left no extra GDI objects alive.
struct Frame {
  Image image;
  std::vector<t::GdiCall> trace;
  t::GdiCounts live_before;
  t::GdiCounts live_after;
};

// Runs the program at a DPI, clicks the given logical points (converted to device pixels
// the way a user's pointer would land on them), and keeps the frame presented afterwards
// together with the GDI calls of one full repaint in that state.
Frame frame_after(int dpi, const std::vector<POINT>& logical_clicks) {
  Session session({.width = 2560, .height = 1600, .dpi = dpi});
  ObservedApp app;
  Frame frame;
  const float scale = static_cast<float>(dpi) / 96.0f;
  for (const POINT p : logical_clicks) {
    // The point is captured by value because the step runs later, inside run_app, when the loop
    // variable is gone. The app outlives that call and main_window is still null here, so app is
    // captured by reference and its handle read when the step runs.
    session.then([&app, p, scale] {
      framework_test::click(app.main_window, to_device(p.x, scale), to_device(p.y, scale));
    });
  }
  session
      .then([&] {
        frame.live_before = t::gdi_live_objects();
        t::start_gdi_trace();
        // InvalidateRect only marks the window, and the painting comes with a later WM_PAINT, so
        // the trace is stopped in the following step and not in this one. The null rectangle marks
        // the whole client area, which makes the trace a full repaint.
        InvalidateRect(app.main_window, nullptr, FALSE);
      })
      .then([&] {
        t::stop_gdi_trace();
        frame.trace = t::gdi_trace();
        frame.live_after = t::gdi_live_objects();
        frame.image = framework_test::window_image(app.main_window);
      });
  // Queued after the capture steps, so that the window still exists when they read it.
  framework_test::exit_through_tray_menu(session);
  // The ASSERT macros need a function returning void, so a bad exit code is only recorded here and
  // the frame is returned regardless. That is why tests assert an image size before they read
  // pixels.
  EXPECT_EQ(framework_test::run_app(session, app), 0);
  return frame;
}

// The right and bottom edges are exclusive, as in GDI, and an empty rectangle counts as the same.
// The comparison is exact, so one differing anti-aliased pixel is enough for false.
bool same_region(const Image& a, const Image& b, const RECT& r) {
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      if (a.at(x, y) != b.at(x, y)) return false;
    }
  }
  return true;
}

// Derives the mix from the channel in which a and b differ most, where rounding distorts it least,
// and predicts the other channels from it. From WHITE to INK red is widest, with a span of 24 -
// 255 = -231. A pixel RGB(140, 144, 153) gives a mix of 115 / 231 = 0.498, which predicts green
// 144.0 and blue 153.4, so it passes with a tolerance of 3.
bool is_blend(COLORREF p, COLORREF a, COLORREF b, int tolerance) {
  // The pixel must lie on the segment from a to b in every channel at one common mix.
  const int pa[3] = {GetRValue(p), GetGValue(p), GetBValue(p)};
  const int aa[3] = {GetRValue(a), GetGValue(a), GetBValue(a)};
  const int ba[3] = {GetRValue(b), GetGValue(b), GetBValue(b)};
  int widest = 0;
  for (int c = 1; c < 3; ++c) {
    if (std::abs(ba[c] - aa[c]) > std::abs(ba[widest] - aa[widest])) widest = c;
  }
  const int span = ba[widest] - aa[widest];
  // Two equal colours have no segment between them and would divide by zero below; the answer is
  // false even when p equals both.
  if (span == 0) return false;
  const double mix = static_cast<double>(pa[widest] - aa[widest]) / span;
  // Rounding can push a pixel slightly past either end. With a span of 231 the margin allows about
  // 4 levels of overshoot.
  if (mix < -0.02 || mix > 1.02) return false;
  for (int c = 0; c < 3; ++c) {
    const double expected = aa[c] + mix * (ba[c] - aa[c]);
    if (std::abs(pa[c] - expected) > tolerance) return false;
  }
  return true;
}

// Any two palette colours may form the blend, whether or not they meet on the page. Starting j
// after i is enough because the segment is the same in both directions, which leaves 36 pairs for
// nine colours.
bool in_palette_or_blend(COLORREF p) {
  for (COLORREF c : PALETTE) {
    if (p == c) return true;
  }
  for (size_t i = 0; i < std::size(PALETTE); ++i) {
    for (size_t j = i + 1; j < std::size(PALETTE); ++j) {
      if (is_blend(p, PALETTE[i], PALETTE[j], 3)) return true;
    }
  }
  return false;
}

// The bounding box of the pixels in `r` that differ from `background`; empty when none do.
RECT ink_bounds(const Image& image, const RECT& r, COLORREF background) {
  // The box starts inside out, so the first differing pixel sets all four sides. If there is none,
  // left stays at r.right and right at r.left, which the check after the loops turns into an empty
  // rectangle.
  RECT bounds{r.right, r.bottom, r.left, r.top};
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      if (image.at(x, y) == background) continue;
      bounds.left = std::min<LONG>(bounds.left, x);
      bounds.top = std::min<LONG>(bounds.top, y);
      // One is added because right and bottom are exclusive: a single pixel at x = 40 gives left
      // 40 and right 41.
      bounds.right = std::max<LONG>(bounds.right, x + 1);
      bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
    }
  }
  if (bounds.left >= bounds.right) return RECT{};
  return bounds;
}

// Only exact matches count, so the blended pixels along a glyph's edge are left out.
int count_colour(const Image& image, const RECT& r, COLORREF colour) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) n += image.at(x, y) == colour;
  }
  return n;
}

// Which palette colour the text in a white region is drawn in, judged by its darkest pixel,
// which anti-aliasing mixes least with the white.
std::string text_colour(const Image& image, const RECT& r) {
  COLORREF darkest = WHITE;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF p = image.at(x, y);
      if (GetRValue(p) + GetGValue(p) + GetBValue(p) < GetRValue(darkest) + GetGValue(darkest) + GetBValue(darkest)) {
        darkest = p;
      }
    }
  }
  // INK is tried first, and pure MUTED is not mistaken for a mix of white and INK: its red of 110
  // gives a mix of 0.63, which predicts a green of 115, and the actual 119 is more than 3 away.
  for (COLORREF c : {INK, MUTED}) {
    if (darkest == c || is_blend(darkest, WHITE, c, 3)) return colour_name(c);
  }
  return "no text colour but " + colour_name(darkest);
}

// Logical rectangles with exclusive right and bottom edges, written out rather than read from the
// app so that a card that moves makes the tests fail.
const LogicalRect MODE_CARDS[3] = {{24, 111, 166, 166}, {179, 111, 321, 166}, {334, 111, 476, 166}};
const LogicalRect DELAY_CARD{24, 211, 238, 263};
const LogicalRect FORMAT_CARD{262, 211, 476, 263};
const LogicalRect CAPTURE_BUTTON{24, 291, 476, 353};
const LogicalRect STATUS_LINE{24, 359, 476, 388};

// other_name is the name colour of the opposite selection state, which must not appear inside the
// card at all.
struct CardLook {
  COLORREF fill;
  COLORREF outline;
  COLORREF name;
  COLORREF other_name;
};

// Probes the fill, the four outline sides and the name of one card. It scales by 1.0, so it only
// suits frames taken at 96 DPI. For the Area card the middle row is (111 + 166) / 2 = 138, with
// the outline read at x = 24 and 165 and the fill at x = 28 and 161, four pixels in from each
// side.
void expect_card_look(const Image& image, const LogicalRect& card, const CardLook& look) {
  const RECT r = device(card, 1.0f);
  const int mid_y = (r.top + r.bottom) / 2;
  EXPECT_EQ(colour_name(image.at(r.left + 4, mid_y)), colour_name(look.fill)) << "inside";
  EXPECT_EQ(colour_name(image.at(r.right - 5, mid_y)), colour_name(look.fill)) << "inside";
  EXPECT_EQ(colour_name(image.at(r.left, mid_y)), colour_name(look.outline)) << "left edge";
  EXPECT_EQ(colour_name(image.at(r.right - 1, mid_y)), colour_name(look.outline)) << "right edge";
  EXPECT_EQ(colour_name(image.at((r.left + r.right) / 2, r.top)), colour_name(look.outline)) << "top edge";
  EXPECT_EQ(colour_name(image.at((r.left + r.right) / 2, r.bottom - 1)), colour_name(look.outline)) << "bottom edge";
  // Two pixels come off each side to keep the straight outline out of the counts. A selected card
  // has its outline in the name's colour, and those pixels would otherwise pass for text.
  const RECT inner{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  EXPECT_GT(count_colour(image, inner, look.name), 5) << "the name is drawn in " << colour_name(look.name);
  EXPECT_EQ(count_colour(image, inner, look.other_name), 0);
}

// The name colours of the two looks are swapped, so a card that keeps its old text colour after a
// change of selection fails both counts.
const CardLook SELECTED{SELECTED_FILL, ACCENT, ACCENT, INK};
const CardLook UNSELECTED{WHITE, OUTLINE, INK, ACCENT};

TEST(ScreenshotToolRendering, InitiallyOnlyAreaIsHighlighted) {
  const Frame frame = frame_after(96, {});
  ASSERT_EQ(frame.image.width, 500);
  SCOPED_TRACE("Area");
  expect_card_look(frame.image, MODE_CARDS[0], SELECTED);
  {
    SCOPED_TRACE("Window");
    expect_card_look(frame.image, MODE_CARDS[1], UNSELECTED);
  }
  {
    SCOPED_TRACE("Full screen");
    expect_card_look(frame.image, MODE_CARDS[2], UNSELECTED);
  }
}

TEST(ScreenshotToolRendering, WithFullScreenSelectedOnlyItIsHighlighted) {
  const Frame initial = frame_after(96, {});
  // The click at 400, 140 lands in the Full screen card, which spans 334 to 476 across and 111 to
  // 166 down.
  const Frame full_screen = frame_after(96, {{400, 140}});
  ASSERT_EQ(full_screen.image.width, 500);
  {
    SCOPED_TRACE("Area");
    expect_card_look(full_screen.image, MODE_CARDS[0], UNSELECTED);
  }
  {
    SCOPED_TRACE("Window");
    expect_card_look(full_screen.image, MODE_CARDS[1], UNSELECTED);
  }
  {
    SCOPED_TRACE("Full screen");
    expect_card_look(full_screen.image, MODE_CARDS[2], SELECTED);
  }
  // An unselected card looks the same whichever other card is selected.
  EXPECT_TRUE(same_region(initial.image, full_screen.image, device(MODE_CARDS[1], 1.0f)));
}

// One rounded rectangle and the colours expected on and around its border. A shape painted in a
// single colour has the same value for fill and edge, so the same probes work for it.
struct Shape {
  const char* name;
  LogicalRect rect;
  COLORREF fill;
  COLORREF edge;      // the outline's colour
  COLORREF outside;   // what surrounds the shape
  int probe_x;        // a logical x where the top and bottom edges are straight and clear of text
};

// The thirteen entries correspond to the thirteen RoundRect calls that the repaint test expects,
// so a new shape affects both. The thumbnails lie on the recent rows, which is why their
// surroundings are WHITE and not PAGE.
const Shape SHAPES[] = {
    {"logo tile", {24, 24, 56, 56}, ACCENT, ACCENT, PAGE, 30},
    {"settings button", {442, 24, 476, 58}, SETTINGS_GREY, SETTINGS_GREY, PAGE, 450},
    {"Area card", MODE_CARDS[0], SELECTED_FILL, ACCENT, PAGE, 95},
    {"Window card", MODE_CARDS[1], WHITE, OUTLINE, PAGE, 250},
    {"Full screen card", MODE_CARDS[2], WHITE, OUTLINE, PAGE, 405},
    {"Delay card", DELAY_CARD, WHITE, OUTLINE, PAGE, 120},
    {"Format card", FORMAT_CARD, WHITE, OUTLINE, PAGE, 360},
    {"capture button", CAPTURE_BUTTON, ACCENT, ACCENT, PAGE, 250},
    {"path box", {24, 432, 476, 480}, WHITE, OUTLINE, PAGE, 415},
    {"first recent row", {24, 540, 476, 582}, WHITE, WHITE, PAGE, 400},
    {"second recent row", {24, 590, 476, 632}, WHITE, WHITE, PAGE, 400},
    {"first thumbnail", {31, 547, 65, 575}, ACCENT, ACCENT, WHITE, 48},
    {"second thumbnail", {31, 597, 65, 625}, SECOND_THUMBNAIL, SECOND_THUMBNAIL, WHITE, 48},
};

struct ScaleCase {
  int dpi;
  float scale;
};

class ScreenshotToolRenderingAt : public testing::TestWithParam<ScaleCase> {
 protected:
  // Runs the program on the first request for a DPI and hands out the stored frame afterwards, so
  // any failure inside frame_after is reported by whichever test asks first. The returned
  // reference stays valid when other DPIs are added, because std::map does not move its elements.
  // The frames are shared, hence const.
  static const Frame& initial(int dpi) {
    static std::map<int, Frame> frames;
    auto found = frames.find(dpi);
    if (found == frames.end()) found = frames.emplace(dpi, frame_after(dpi, {})).first;
    return found->second;
  }
};

TEST_P(ScreenshotToolRenderingAt, EveryShapeCoversItsScaledRectangle) {
  const float scale = GetParam().scale;
  const Image& image = initial(GetParam().dpi).image;
  ASSERT_EQ(image.width, static_cast<int>(500 * scale));
  // The outline is one logical pixel wide, rounded like the edges: 1 device pixel at scales 1.0
  // and 1.25, 2 at 1.5 and 2.0.
  const int pen = static_cast<int>(scale + 0.5f);
  for (const Shape& shape : SHAPES) {
    SCOPED_TRACE(shape.name);
    const RECT r = device(shape.rect, scale);
    const int mid_y = (r.top + r.bottom) / 2;
    const int probe_x = to_device(shape.probe_x, scale);
    struct Probe {
      int x, y;
      COLORREF expected;
      const char* where;
    };
    // Each side gets three probes: its outermost pixel, the one just beyond it and the first one
    // past the outline. For the Area card at 1.5 the left edge is 36 and the pen 2, so x = 36 must
    // be outline, 35 page and 38 fill. Its right edge is 249, so 248 must be outline, 249 page and
    // 246 fill.
    const Probe probes[] = {
        {r.left, mid_y, shape.edge, "left edge"},
        {r.left - 1, mid_y, shape.outside, "left of it"},
        {r.left + pen, mid_y, shape.fill, "inside the left edge"},
        {r.right - 1, mid_y, shape.edge, "right edge"},
        {r.right, mid_y, shape.outside, "right of it"},
        {r.right - 1 - pen, mid_y, shape.fill, "inside the right edge"},
        {probe_x, r.top, shape.edge, "top edge"},
        {probe_x, r.top - 1, shape.outside, "above it"},
        {probe_x, r.top + pen, shape.fill, "inside the top edge"},
        {probe_x, r.bottom - 1, shape.edge, "bottom edge"},
        {probe_x, r.bottom, shape.outside, "below it"},
        {probe_x, r.bottom - 1 - pen, shape.fill, "inside the bottom edge"},
    };
    for (const Probe& p : probes) {
      EXPECT_EQ(colour_name(image.at(p.x, p.y)), colour_name(p.expected)) << p.where << " at " << p.x << "," << p.y;
    }
  }
}

TEST_P(ScreenshotToolRenderingAt, ThePageColourFillsEveryMarginAndGap) {
  const float scale = GetParam().scale;
  const Image& image = initial(GetParam().dpi).image;
  // The client size is truncated whereas the edges of shapes are rounded: at 1.25 the height of
  // 812.5 becomes 812.
  ASSERT_EQ(image.height, static_cast<int>(650 * scale));
  // Everything that paint draws stays inside one of these; all else is page.
  const LogicalRect drawn[] = {
      {24, 24, 56, 56},    {68, 20, 260, 61},   {442, 24, 476, 58},  {24, 76, 476, 102},  MODE_CARDS[0],
      MODE_CARDS[1],       MODE_CARDS[2],       {24, 180, 476, 204}, DELAY_CARD,          FORMAT_CARD,
      CAPTURE_BUTTON,      STATUS_LINE,         {24, 399, 476, 425}, {24, 432, 476, 480}, {24, 501, 476, 527},
      {24, 540, 476, 582}, {24, 590, 476, 632},
  };
  std::vector<RECT> occupied;
  for (const LogicalRect& r : drawn) occupied.push_back(device(r, scale));
  int stray = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const bool inside = std::any_of(occupied.begin(), occupied.end(), [&](const RECT& r) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      });
      if (inside || image.at(x, y) == PAGE) continue;
      // Only the first five stray pixels are described, so a badly wrong frame does not flood the
      // log; the total is checked after the loops.
      if (++stray <= 5) ADD_FAILURE() << colour_name(image.at(x, y)) << " outside every element at " << x << "," << y;
    }
  }
  EXPECT_EQ(stray, 0);
}

// Unlike the margin test, this one also looks inside the shapes, where anti-aliased text and
// smoothed corners have to be mixes of two palette colours.
TEST_P(ScreenshotToolRenderingAt, EveryPixelIsAPaletteColourOrABlendOfTwo) {
  const Image& image = initial(GetParam().dpi).image;
  ASSERT_GT(image.width, 0);
  int foreign = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (in_palette_or_blend(image.at(x, y))) continue;
      if (++foreign <= 5) ADD_FAILURE() << colour_name(image.at(x, y)) << " at " << x << "," << y;
    }
  }
  EXPECT_EQ(foreign, 0);
}

// The suffixes, such as dpi120, must be unique and consist of letters, digits and underscores, as
// googletest requires of parameter names.
INSTANTIATE_TEST_SUITE_P(Scales, ScreenshotToolRenderingAt,
                         testing::Values(ScaleCase{96, 1.0f}, ScaleCase{120, 1.25f}, ScaleCase{144, 1.5f},
                                         ScaleCase{192, 2.0f}),
                         [](const auto& info) { return "dpi" + std::to_string(info.param.dpi); });

// Fixes the result of device() with literal numbers, which the tests that compute their positions
// through it cannot do. 437 and 529 are the first and last rows of the button, 36 and 713 its
// first and last columns, and row 483 is halfway down.
TEST(ScreenshotToolRendering, AtOneAndAHalfTheCaptureButtonCoversItsDeviceRectangle) {
  const Image image = frame_after(144, {}).image;
  ASSERT_EQ(image.width, 750);
  const RECT expected{36, 437, 714, 530};
  const RECT r = device(CAPTURE_BUTTON, 1.5f);
  EXPECT_EQ(r.left, expected.left);
  EXPECT_EQ(r.top, expected.top);
  EXPECT_EQ(r.right, expected.right);
  EXPECT_EQ(r.bottom, expected.bottom);
  EXPECT_EQ(colour_name(image.at(36, 483)), colour_name(ACCENT));
  EXPECT_EQ(colour_name(image.at(35, 483)), colour_name(PAGE));
  EXPECT_EQ(colour_name(image.at(713, 483)), colour_name(ACCENT));
  EXPECT_EQ(colour_name(image.at(714, 483)), colour_name(PAGE));
  EXPECT_EQ(colour_name(image.at(60, 437)), colour_name(ACCENT));
  EXPECT_EQ(colour_name(image.at(60, 436)), colour_name(PAGE));
  EXPECT_EQ(colour_name(image.at(60, 529)), colour_name(ACCENT));
  EXPECT_EQ(colour_name(image.at(60, 530)), colour_name(PAGE));
}

TEST(ScreenshotToolRendering, OptionValuesChangeWhileLabelsOutlinesAndChevronsStay) {
  const Frame initial = frame_after(96, {});
  const Frame delayed = frame_after(96, {{100, 230}});
  // The clicks add up: the first steps the Delay card and the second the Format card, so this
  // frame differs from delayed by the format click alone.
  const Frame formatted = frame_after(96, {{100, 230}, {400, 230}});
  ASSERT_EQ(formatted.image.width, 500);

  struct Card {
    const char* name;
    LogicalRect card;
    const Frame& before;
    const Frame& after;
  };
  // Each card is compared across the one click that lands on it, which is why Format starts from
  // delayed and not from initial.
  const Card cards[] = {{"Delay", DELAY_CARD, initial, delayed}, {"Format", FORMAT_CARD, delayed, formatted}};
  for (const Card& c : cards) {
    SCOPED_TRACE(c.name);
    const LogicalRect& r = c.card;
    // The label's band above the value's, the chevron's column and the card's outline ring.
    const LogicalRect label{r.left + 16, r.top + 4, r.right - 16, r.top + 22};
    // For the Delay card this is 40, 236 to 208, 260. It ends where the chevron's column begins
    // and stops three pixels above the card's bottom, so neither the chevron nor the outline can
    // count as a change of value.
    const LogicalRect value{r.left + 16, r.top + 25, r.right - 30, r.bottom - 3};
    const LogicalRect chevron{r.right - 30, r.top, r.right - 10, r.bottom};
    const LogicalRect ring[] = {{r.left, r.top, r.right, r.top + 2},
                                {r.left, r.bottom - 2, r.right, r.bottom},
                                {r.left, r.top, r.left + 2, r.bottom},
                                {r.right - 2, r.top, r.right, r.bottom}};
    EXPECT_TRUE(same_region(c.before.image, c.after.image, device(label, 1.0f))) << "label";
    EXPECT_TRUE(same_region(c.before.image, c.after.image, device(chevron, 1.0f))) << "chevron";
    for (const LogicalRect& edge : ring) {
      EXPECT_TRUE(same_region(c.before.image, c.after.image, device(edge, 1.0f))) << "outline";
    }
    // Without this check the comparisons above would also pass if the click had done nothing.
    EXPECT_FALSE(same_region(c.before.image, c.after.image, device(value, 1.0f))) << "value";
    // The label and the chevron are muted, the value is ink: the darkest pixel of each
    // lies between the card's white and its text colour.
    EXPECT_EQ(text_colour(c.after.image, device(label, 1.0f)), colour_name(MUTED)) << "label";
    // The chevron's column crosses the card's top and bottom outline, but OUTLINE is lighter than
    // MUTED and so cannot become the darkest pixel while the chevron is there.
    EXPECT_EQ(text_colour(c.after.image, device(chevron, 1.0f)), colour_name(MUTED)) << "chevron";
    EXPECT_EQ(text_colour(c.after.image, device(value, 1.0f)), colour_name(INK)) << "value";
  }
  // Stepping the delay leaves the Format card alone.
  EXPECT_TRUE(same_region(initial.image, delayed.image, device(FORMAT_CARD, 1.0f)));
}

TEST(ScreenshotToolRendering, TheStatusLineShowsEachTextCentredAndWhole) {
  // Three separate runs: no click, a click on the Area card and a click on the capture button.
  // Area is selected from the start, so choosing it again must still replace the status text.
  const Frame frames[] = {frame_after(96, {}), frame_after(96, {{100, 140}}), frame_after(96, {{250, 300}})};
  const RECT line = device(STATUS_LINE, 1.0f);
  std::vector<RECT> bounds;
  for (const Frame& f : frames) {
    ASSERT_EQ(f.image.width, 500);
    const RECT b = ink_bounds(f.image, line, PAGE);
    SCOPED_TRACE(testing::Message() << "ink " << b.left << "," << b.top << " to " << b.right << "," << b.bottom);
    ASSERT_LT(b.left, b.right) << "the status line is blank";
    // Centred both ways within a pixel or two, and not touching the rectangle's sides, as a
    // text cut off by the clip would.
    EXPECT_LE(std::abs((b.left - line.left) - (line.right - b.right)), 2);
    // The ink of a centred text is seldom centred exactly, since ascenders and descenders fill the
    // font's height unevenly. Ink from 367 to 382 in the line from 359 to 388 leaves 8 pixels
    // above and 6 below, a difference of 2, which passes.
    EXPECT_LE(std::abs((b.top - line.top) - (line.bottom - b.bottom)), 3);
    EXPECT_GT(b.left, line.left);
    EXPECT_LT(b.right, line.right);
    bounds.push_back(b);
  }
  EXPECT_FALSE(same_region(frames[0].image, frames[1].image, line)) << "the mode text replaced the first";
  EXPECT_FALSE(same_region(frames[1].image, frames[2].image, line)) << "the capture text replaced the mode text";
}

TEST(ScreenshotToolRendering, SavePathAndRecentRowsAreTheSameInEveryState) {
  const Frame initial = frame_after(96, {});
  const Frame changed[] = {frame_after(96, {{400, 140}}), frame_after(96, {{100, 230}, {400, 230}, {400, 230}}),
                           frame_after(96, {{250, 300}})};
  // The full width of the client area from y = 399, below the status line's end at 388, down to
  // the bottom. The values serve directly as device pixels because these frames are taken at 96
  // DPI.
  const RECT lower{0, 399, 500, 650};
  for (const Frame& f : changed) {
    ASSERT_EQ(f.image.width, 500);
    EXPECT_TRUE(same_region(initial.image, f.image, lower));
  }
}

TEST(ScreenshotToolRendering, OneRepaintMakesAndReleasesItsOwnObjects) {
  const Frame frame = frame_after(120, {{100, 140}});
  auto count = [&](const std::string& function) {
    return std::count_if(frame.trace.begin(), frame.trace.end(),
                         [&](const t::GdiCall& call) { return call.function == function; });
  };
  EXPECT_EQ(count("FillRect"), 1);
  EXPECT_EQ(count("RoundRect"), 13);
  EXPECT_EQ(count("DrawTextW"), 26);
  // Each shape has its brush and pen, each text its font, the background its brush.
  EXPECT_EQ(count("CreateSolidBrush"), 14);
  EXPECT_EQ(count("CreatePen"), 13);
  EXPECT_EQ(count("CreateFontW"), 26);
  EXPECT_EQ(frame.live_after, frame.live_before);

  // Every object made during the frame is deleted during it.
  std::vector<int64_t> made;
  std::vector<int64_t> deleted;
  // Handles are collected as numbers and sorted, since the order of deletion does not matter.
  // Comparing whole lists rather than sets also covers a handle value that is reused within the
  // frame. The memory DC is not listed because DeleteDC releases it, not DeleteObject.
  for (const t::GdiCall& call : frame.trace) {
    if (call.function == "CreateSolidBrush" || call.function == "CreatePen" || call.function == "CreateFontW" ||
        call.function == "CreateCompatibleBitmap") {
      made.push_back(call.result);
    }
    // Only deletions that report success count, so a refused one leaves its handle without a
    // partner in made.
    if (call.function == "DeleteObject" && call.result) deleted.push_back(call.args.at(0));
  }
  std::sort(made.begin(), made.end());
  std::sort(deleted.begin(), deleted.end());
  EXPECT_EQ(made, deleted);

  // The background fill covers the clip box it read: the whole client area.
  const auto fill = std::find_if(frame.trace.begin(), frame.trace.end(),
                                 [](const t::GdiCall& call) { return call.function == "FillRect"; });
  ASSERT_NE(fill, frame.trace.end());
  // Argument 0 of FillRect is the device context, so the rectangle's four edges are arguments 1 to
  // 4. The expected 625 by 812 is the 500 by 650 client area at 1.25, truncated.
  EXPECT_EQ(std::vector<int64_t>(fill->args.begin() + 1, fill->args.begin() + 5),
            (std::vector<int64_t>{0, 0, 625, 812}));
}

// A client-sized bitmap in a memory DC, for painting the screen without a window; both are
// released however the test leaves.
class Canvas {
 public:
  Canvas(int width, int height) {
    HDC screen = GetDC(nullptr);
    memory_ = CreateCompatibleDC(screen);
    // The bitmap is made compatible with the screen and not with memory_: a new memory DC holds a
    // monochrome bitmap, and one made to match it would have no colours.
    bitmap_ = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    previous_ = SelectObject(memory_, bitmap_);
  }
  // A copy would own the same handles and release them a second time.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas() {
    // The original bitmap goes back first, because a bitmap must not be deleted while it is
    // selected into a DC.
    SelectObject(memory_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(memory_);
  }
  HDC dc() const { return memory_; }
  t::Pixels pixels() const { return t::bitmap_pixels(bitmap_); }

 private:
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// Counts each pixel that is not the page colour, blended ones included, so zero means the region
// is completely blank. PAGE passes through rgb_of to be in the form in which Pixels reports its
// values.
int ink_in(const t::Pixels& pixels, const RECT& r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) n += pixels.at(x, y) != t::rgb_of(PAGE);
  }
  return n;
}

TEST(ScreenshotToolRendering, AnEmptyStatusTextLeavesTheLineBlank) {
  Session session;
  ObservedApp app;
  const RECT line = device(STATUS_LINE, 1.0f);
  t::Pixels with_text;
  t::Pixels blank;
  {
    Canvas canvas(500, 650);
    mockui::Painter painter{canvas.dc(), 1.0f};
    app.paint(painter);
    with_text = canvas.pixels();
    app.status_text.clear();
    // The second paint goes over the first on the same canvas. The line is blank only if the
    // background covers the old text and the empty text then draws nothing.
    app.paint(painter);
    blank = canvas.pixels();
  }
  ASSERT_EQ(blank.width, 500);
  EXPECT_GT(ink_in(with_text, line), 0);
  EXPECT_EQ(ink_in(blank, line), 0);
}

TEST(ScreenshotToolRendering, AStatusTextLongerThanItsLineIsCutAtItsEndsOnOneLine) {
  Session session;
  ObservedApp app;
  app.status_text.clear();
  for (int i = 0; i < 12; ++i) app.status_text += u"A status text far too long for its line. ";
  t::Pixels pixels;
  {
    Canvas canvas(500, 650);
    mockui::Painter painter{canvas.dc(), 1.0f};
    app.paint(painter);
    pixels = canvas.pixels();
  }
  ASSERT_EQ(pixels.width, 500);
  const RECT line = device(STATUS_LINE, 1.0f);
  // The text runs to both ends of its rectangle and not a pixel beyond, neither to the
  // sides nor onto a second line below.
  EXPECT_GT(ink_in(pixels, RECT{line.left, line.top, line.left + 4, line.bottom}), 0);
  EXPECT_GT(ink_in(pixels, RECT{line.right - 4, line.top, line.right, line.bottom}), 0);
  EXPECT_EQ(ink_in(pixels, RECT{0, line.top, line.left, line.bottom}), 0);
  EXPECT_EQ(ink_in(pixels, RECT{line.right, line.top, 500, line.bottom}), 0);
  // The strip between the line's bottom at 388 and y = 399, where the next drawn element starts,
  // is where a wrapped second line would show.
  EXPECT_EQ(ink_in(pixels, RECT{0, line.bottom, 500, to_device(399, 1.0f)}), 0);
}

}  // namespace
}  // namespace app_test
