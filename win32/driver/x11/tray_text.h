// Text conversions for what the tray sends to X and D-Bus, both of which speak UTF-8.
#pragma once

#include <string>

namespace win32 {

// Unpaired surrogates become U+FFFD so that the result is always valid UTF-8: D-Bus refuses
// a message whose string is not, and a tooltip must never take the icon down with it.
std::string tray_utf8(const std::u16string& text);

// The program's name, as WM_CLASS instance and item identifier ("vistrel"), and the same
// with a capital first letter as the WM_CLASS class.
std::string tray_program_name();
std::string tray_program_class();

}  // namespace win32
