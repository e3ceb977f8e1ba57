/*
 * Checks utf8_of() and utf16_of() against tables of literal inputs and expected outputs, with one
 * parameterised test for each direction. A row becomes a test of its own, named by the row's first
 * field. Both tables mix well-formed text with broken input, for which the expected result holds
 * U+FFFD in place of the broken part and keeps the text around it.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/utf.h"

namespace win32 {
namespace {

// The name becomes the end of the test's name, so it must be unique in its table and made of
// letters, digits and underscores.
struct Utf8Case {
  const char* name;
  std::u16string in;
  std::string out;
};

class Utf8OfTest : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8OfTest, ConvertsToValidUtf8) { EXPECT_EQ(utf8_of(GetParam().in), GetParam().out); }

// A lone surrogate becomes one U+FFFD, the bytes EF BF BD, and a letter after it survives. That
// expected literal is split before "b" because a hex escape would take the letter in as another
// digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8OfTest,
    testing::Values(Utf8Case{"ascii", u"Vistrel", "Vistrel"}, Utf8Case{"empty", u"", ""},
                    Utf8Case{"two_and_three_bytes", u"caf\u00e9 \u20ac", "caf\xc3\xa9 \xe2\x82\xac"},
                    Utf8Case{"surrogate_pair", u"\U0001F600", "\xf0\x9f\x98\x80"},
                    Utf8Case{"high_surrogate_at_end", std::u16string(u"a") + char16_t(0xD83D), "a\xef\xbf\xbd"},
                    Utf8Case{"high_surrogate_before_letter", std::u16string(1, char16_t(0xD83D)) + u"b",
                             "\xef\xbf\xbd" "b"},
                    Utf8Case{"low_surrogate_alone", std::u16string(1, char16_t(0xDE00)), "\xef\xbf\xbd"}),
    [](const testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

struct Utf16Case {
  const char* name;
  std::string in;
  std::u16string out;
};

class Utf16OfTest : public testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16OfTest, DecodesOrReplacesWithoutFailing) { EXPECT_EQ(utf16_of(GetParam().in), GetParam().out); }

// Each byte of a broken sequence is replaced separately: the two bytes of a truncated sequence
// give two U+FFFD, the three of an encoded surrogate give three.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16OfTest,
    testing::Values(Utf16Case{"ascii", "--help", u"--help"}, Utf16Case{"empty", "", u""},
                    Utf16Case{"two_and_three_bytes", "caf\xc3\xa9 \xe2\x82\xac", u"caf\u00e9 \u20ac"},
                    Utf16Case{"four_bytes_become_a_pair", "\xf0\x9f\x98\x80", u"\U0001F600"},
                    Utf16Case{"truncated_sequence_at_end", "a\xe2\x82", u"a\uFFFD\uFFFD"},
                    Utf16Case{"stray_continuation", "\x80z", u"\uFFFDz"},
                    Utf16Case{"overlong_slash", "\xc0\xaf", u"\uFFFD\uFFFD"},
                    Utf16Case{"encoded_surrogate", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
                    Utf16Case{"past_the_last_code_point", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                    Utf16Case{"invalid_lead_byte", "\xff", u"\uFFFD"}),
    [](const testing::TestParamInfo<Utf16Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace win32
