// The process start-up: what the platform's C runtime does before a GUI program's entry
// point runs. It hands wWinMain the program's instance, no previous instance, the command
// line after the program's name as UTF-16, and SW_SHOWDEFAULT, and exits with its result.
#include <windows.h>

#include "core/utf.h"

#include <string>

namespace {

// Joins the arguments after the program's name the way a command line spells them:
// blanks between, and an argument with blanks or quotes quoted.
std::string command_line_after_program(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    std::string arg = argv[i];
    bool quote = arg.empty() || arg.find_first_of(" \t\"") != std::string::npos;
    if (!quote) { line += arg; continue; }
    line += '"';
    for (char c : arg) {
      if (c == '"') line += '\\';
      line += c;
    }
    line += '"';
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  std::u16string command_line = win32::utf16_of(command_line_after_program(argc, argv));
  return wWinMain(GetModuleHandleW(nullptr), nullptr, command_line.data(), SW_SHOWDEFAULT);
}
