// The names the tray gives itself on X and D-Bus. Texts go there through utf8_of, whose
// U+FFFD for unpaired surrogates keeps them valid UTF-8: D-Bus refuses a message whose
// string is not, and a tooltip must never take the icon down with it.
#pragma once

#include <string>

#include "core/utf.h"

namespace win32 {

// The program's name, as WM_CLASS instance and item identifier ("vistrel"), and the same
// with a capital first letter as the WM_CLASS class.
std::string tray_program_name();
std::string tray_program_class();

}  // namespace win32
