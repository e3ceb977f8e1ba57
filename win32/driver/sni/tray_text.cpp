/*
 * Derives the tray's names from the C library's short program name, with a fixed fallback so that
 * neither result is empty.
 */
#include "driver/sni/tray_text.h"

#include <cctype>
#include <cerrno>

namespace win32 {

std::string tray_program_name() {
  std::string name = program_invocation_short_name ? program_invocation_short_name : "";
  return name.empty() ? std::string("vistrel") : name;
}

std::string tray_program_class() {
  std::string name = tray_program_name();
  // The fallback guarantees a first character; the unsigned cast keeps bytes above 127 within
  // toupper's domain.
  name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

}  // namespace win32
