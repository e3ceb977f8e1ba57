/*
 * Converts UTF-16 to UTF-8 in one pass, carrying a pending underline from a single "&" to the next
 * character written; a trailing "&" just disappears.
 */
#include "gdi/text_prefix.h"

#include "core/utf.h"

namespace win32::gdi {

PrefixedText prepare_text(std::u16string_view text, bool prefixes, bool single_line) {
  PrefixedText out;
  out.utf8.reserve(text.size());
  bool underline_next = false;
  for (size_t i = 0; i < text.size();) {
    char32_t c = next_code_point(text, i);
    if (single_line && (c == u'\r' || c == u'\n')) continue;
    if (prefixes && c == u'&' && !underline_next) {
      if (i < text.size() && text[i] == u'&') {
        ++i;
      } else {
        underline_next = true;
        continue;
      }
    }
    // Ranges count bytes, not characters: "&é" gives [0, 2).
    unsigned begin = unsigned(out.utf8.size());
    append_utf8(out.utf8, c);
    if (underline_next) {
      out.underlined.emplace_back(begin, unsigned(out.utf8.size()));
      underline_next = false;
    }
  }
  return out;
}

}  // namespace win32::gdi
