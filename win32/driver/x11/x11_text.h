// Window texts for X properties: the layer keeps UTF-16, X wants UTF-8 for the EWMH names
// and Latin-1 (ICCCM STRING) for the legacy ones.
#pragma once

#include <string>
#include <string_view>

#include "core/utf.h"

namespace win32 {

// Characters outside Latin-1 become '?', which old window managers show as such.
std::string utf16_to_latin1(std::u16string_view text);

}  // namespace win32
