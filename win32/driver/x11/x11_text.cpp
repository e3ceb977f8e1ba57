/*
 * Turns UTF-16 text into Latin-1, one output byte for each code point decoded.
 */
#include "driver/x11/x11_text.h"

namespace win32 {
std::string utf16_to_latin1(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c = next_code_point(text, i);
    out += c < 0x100 ? char(c) : '?';
  }
  return out;
}

}  // namespace win32
