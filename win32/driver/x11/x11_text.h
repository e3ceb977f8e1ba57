// Window texts for X properties: the layer keeps UTF-16, X wants UTF-8 for the EWMH names
// and Latin-1 (ICCCM STRING) for the legacy ones.
#pragma once

#include <string>
#include <string_view>

namespace win32 {

// A lone surrogate becomes U+FFFD rather than ill-formed UTF-8.
std::string utf16_to_utf8(std::u16string_view text);
// Characters outside Latin-1 become '?', which old window managers show as such.
std::string utf16_to_latin1(std::u16string_view text);

}  // namespace win32
