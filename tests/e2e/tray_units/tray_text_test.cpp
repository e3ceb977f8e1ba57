/*
 * Checks that tray_utf8 turns UTF-16 into valid UTF-8 even when the input holds unpaired
 * surrogates.
 */
#include <gtest/gtest.h>

#include "driver/x11/tray_text.h"

namespace win32 {
namespace {

struct Utf8Case {
  const char* name;
  std::u16string in;
  std::string out;
};

class TrayUtf8Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(TrayUtf8Test, ConvertsToValidUtf8) { EXPECT_EQ(tray_utf8(GetParam().in), GetParam().out); }

// The bytes ef bf bd are U+FFFD, which replaces a lone surrogate half; the letter after an
// unpaired high half is kept. That literal is split before "b" because b is a hex digit and would
// join the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrayUtf8Test,
    testing::Values(Utf8Case{"ascii", u"Vistrel", "Vistrel"}, Utf8Case{"empty", u"", ""},
                    Utf8Case{"two_and_three_bytes", u"caf\u00e9 \u20ac", "caf\xc3\xa9 \xe2\x82\xac"},
                    Utf8Case{"surrogate_pair", u"\U0001F600", "\xf0\x9f\x98\x80"},
                    Utf8Case{"high_surrogate_at_end", std::u16string(u"a") + char16_t(0xD83D), "a\xef\xbf\xbd"},
                    Utf8Case{"high_surrogate_before_letter", std::u16string(1, char16_t(0xD83D)) + u"b",
                             "\xef\xbf\xbd" "b"},
                    Utf8Case{"low_surrogate_alone", std::u16string(1, char16_t(0xDE00)), "\xef\xbf\xbd"}),
    [](const testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace win32
