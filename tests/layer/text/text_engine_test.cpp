// The layer's text engine beneath GDI: a face lending the characters another lacks, lines
// broken between words, and a single line ellipsized to a width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/line_breaking.h"
#include "text/text_layout.h"
#include "text/typeface.h"

namespace {

using namespace win32::text;

// Tests three stages of text layout: choosing a face for each character, breaking text into lines,
// and measuring the finished layout. The face and layout tests use a real installed font, so they
// compare against its own metrics or a width measured first. The line-breaking test instead feeds
// break_lines hand-made clusters of equal width, which makes its expected lines and widths exact.
// Each test with a real font starts from the face this function returns and stops if it is null.
std::shared_ptr<const Typeface> open_sans(double pixels = 16) {
  FontRequest request;
  request.family = "Open Sans";
  request.pixel_size = pixels;
  return typeface(request);
}

// Characters the test's primary face (Open Sans) lacks and another installed face has.
constexpr char32_t snowman = 0x2603;
constexpr char32_t box_corner = 0x250C;

TEST(FontFallback, ACharacterThePrimaryFaceLacksComesFromTheNextFaceThatHasIt) {
  auto face = open_sans();
  ASSERT_NE(face, nullptr);
  ASSERT_EQ(face->primary().family(), "Open Sans");
  for (char32_t c : {snowman, box_corner}) {
    SCOPED_TRACE(int(c));
    ASSERT_FALSE(face->primary().has_char(c));
    const Face& lender = face->face_for(c);
    EXPECT_NE(&lender, &face->primary());
    EXPECT_TRUE(lender.has_char(c));
    EXPECT_EQ(&lender, &face->face_for(c)) << "asked again, the same face answers";
  }
  EXPECT_EQ(&face->face_for(U'a'), &face->primary());
}

TEST(FontFallback, RunsSwitchFacesPerCharacterAndAMarkStaysWithItsBase) {
  auto face = open_sans();
  // The literal is split because a hex escape takes every hex digit after it, and "b" is one. In
  // bytes, a is 0, the snowman 1 to 3, the accent 4 and 5, and b 6.
  ASSERT_NE(face, nullptr);
  // "a", a snowman, a combining acute accent on it, "b".
  const std::string text = "a\xE2\x98\x83\xCC\x81" "b";
  ShapedParagraph shaped = shape_paragraph(*face, text);
  ASSERT_GE(shaped.clusters.size(), 3u);
  const Face* primary = &face->primary();
  const Face* lender = &face->face_for(snowman);
  EXPECT_EQ(shaped.clusters.front().face, primary);
  EXPECT_EQ(shaped.clusters.back().face, primary);
  for (const Cluster& c : shaped.clusters) {
    // Bytes 1 up to but not including 6 are the snowman and its accent. Both must use the lender,
    // or the mark would be drawn from a different font than its base.
    if (c.begin >= 1 && c.end <= 6) {
      EXPECT_EQ(c.face, lender) << "bytes " << c.begin << ".." << c.end;
      EXPECT_GT(c.glyph_count, 0u) << "drawn, not a missing-glyph gap";
    }
  }
}

// Clusters of one ASCII character each, every one `advance` pixels wide.
std::vector<Cluster> fixed_clusters(const std::string& text, int advance) {
  std::vector<Cluster> clusters;
  for (unsigned i = 0; i < text.size(); ++i) {
    Cluster c;
    c.begin = i;
    c.end = i + 1;
    c.advance = advance;
    // The flag makes the breaker measure a tab to the next stop instead of by its advance: in
    // "a\tb" the a ends at 10, the tab at 40 and b at 50.
    c.tab = text[i] == '\t';
    clusters.push_back(c);
  }
  return clusters;
}

struct BreakCase {
  const char* name;
  std::string text;
  int wrap_width;
  std::vector<std::string> lines;
  // A line's text keeps its trailing spaces and tabs, but its width leaves them out unless it is
  // the last line: "aaa " before a break counts 30, a final "ab  " counts 40.
  std::vector<int> widths;
};

TEST(LineBreaking, BreaksBetweenWordsOnly) {
  // Every character is 10 pixels wide; tab stops are every 40 pixels.
  const BreakCase cases[] = {
      {"fits exactly", "aaa bbb", 70, {"aaa bbb"}, {70}},
      {"one pixel short", "aaa bbb", 69, {"aaa ", "bbb"}, {30, 30}},
      {"the spaces a line breaks after take no room", "a   b", 15, {"a   ", "b"}, {10, 10}},
      {"a word wider than the line runs past it", "aaaaaaaa b", 50, {"aaaaaaaa ", "b"}, {80, 10}},
      {"no split inside a long word", "aaaaaaaa", 30, {"aaaaaaaa"}, {80}},
      {"after a hyphen", "well-known", 60, {"well-", "known"}, {50, 50}},
      {"no width keeps one line", "aaa bbb ccc", -1, {"aaa bbb ccc"}, {110}},
      {"zero width: a word per line", "a b c", 0, {"a ", "b ", "c"}, {10, 10, 10}},
      {"the last line's spaces count", "ab  ", 100, {"ab  "}, {40}},
      {"a tab reaches the next stop", "a\tb", -1, {"a\tb"}, {50}},
      {"a tab counts from its line's start", "aaaa b\tc", 50, {"aaaa ", "b\tc"}, {40, 50}},
      {"a tab is a break", "aaa b\tc", 40, {"aaa ", "b\t", "c"}, {30, 10, 10}},
      {"nothing is one empty line", "", 50, {""}, {0}},
  };
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto clusters = fixed_clusters(c.text, 10);
    const auto spans = break_lines(c.text, clusters, c.wrap_width, 40);
    std::vector<std::string> lines;
    std::vector<int> widths;
    for (const LineSpan& span : spans) {
      // Empty text has no clusters to index, yet must still give one span; it then reads as the
      // empty string at the end of the text.
      const unsigned begin = span.first < clusters.size() ? clusters[span.first].begin : unsigned(c.text.size());
      const unsigned end = span.last > span.first ? clusters[span.last - 1].end : begin;
      lines.push_back(c.text.substr(begin, end - begin));
      widths.push_back(span.width);
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(widths, c.widths);
  }
}

TEST(TextLayout, LinesBrokenAtAWidthStackAtTheLineHeight) {
  auto face = open_sans();
  ASSERT_NE(face, nullptr);
  const std::string text = "Demo settings are not saved between runs of the program.";
  LayoutOptions one_line;
  TextLayout whole(face, text, one_line);
  LayoutOptions wrapped;
  // Half the unwrapped width can't hold the text, so at least two lines follow whatever the font's
  // measurements.
  wrapped.wrap_width = whole.width() / 2;
  TextLayout broken(face, text, wrapped);
  const LineMetrics& m = face->primary().metrics();
  EXPECT_EQ(whole.height(), m.ascent + m.descent);
  ASSERT_GE(broken.line_count(), 2u);
  EXPECT_EQ(broken.height(), int(broken.line_count()) * (m.ascent + m.descent));
  EXPECT_LE(broken.width(), wrapped.wrap_width);
}

TEST(Ellipsis, ALineTooWideIsCutToTheWidthAndALineThatFitsIsKept) {
  auto face = open_sans();
  ASSERT_NE(face, nullptr);
  const std::string title = "Vistrel Settings for the current capture session";
  LayoutOptions plain;
  plain.single_line = true;
  const int full = TextLayout(face, title, plain).width();
  LayoutOptions ellipsis_alone = plain;
  const int dots = TextLayout(face, "\xE2\x80\xA6", ellipsis_alone).width();
  ASSERT_GT(dots, 0);

  struct Case {
    int limit;
    int at_most;
    int at_least;
  };
  // The limits come from measured widths. With full 300 and dots 12, the half case allows 150 and
  // demands at least 118, as cutting between characters can leave a gap. At limit 0 the ellipsis
  // is still drawn, so there the width exceeds the limit.
  const Case cases[] = {
      {full, full, full},                        // fits: unchanged
      {full + 40, full, full},                   // room to spare: unchanged
      {full - 1, full - 1, full / 2},            // a pixel short: cut, ellipsis within the width
      {full / 2, full / 2, full / 2 - 20 - dots},  // half: about half the text stays
      {0, dots, dots},                           // no room: the ellipsis alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    LayoutOptions options = plain;
    options.ellipsize_width = c.limit;
    TextLayout layout(face, title, options);
    EXPECT_LE(layout.width(), c.at_most);
    EXPECT_GE(layout.width(), c.at_least);
    EXPECT_EQ(layout.line_count(), 1u);
  }
}

}  // namespace
