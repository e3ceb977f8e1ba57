/*
 * Turns the command line into Options in one pass from left to right, starting from the struct's
 * defaults. Apart from help, each flag takes the argument after it as its value. Repeated clicks
 * add up in order, while a repeat of another flag replaces the earlier value. The first error ends
 * the pass with nullopt, so a half-filled Options never gets out.
 */
#include "render_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace render_screen {
namespace {

void print_usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s [--dpi N] [--screen WIDTHxHEIGHT] [--click X,Y]... [--out FILE.png]\n"
               "  Runs the demo program on a virtual screen, clicks the given points (logical\n"
               "  pixels of the main window's client area, in order) and writes the main\n"
               "  window's client area as it was last presented.\n",
               program);
}

// Reads "<int><separator><int>" with nothing after it.
bool parse_pair(const char* text, char separator, int& first, int& second) {
  char* end = nullptr;
  // Base 10 keeps "0x600" from reading as hexadecimal: it gives 0 and stops at the 'x' separator.
  const long a = std::strtol(text, &end, 10);
  if (end == text || *end != separator) return false;
  const char* rest = end + 1;
  const long b = std::strtol(rest, &end, 10);
  if (end == rest || *end != '\0') return false;
  // Written only once both numbers have parsed, so a refused text leaves the caller's values
  // alone.
  first = static_cast<int>(a);
  second = static_cast<int>(b);
  return true;
}

bool parse_int(const char* text, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0') return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const char* flag = argv[i];
    // Tested before the value check, since help stands alone.
    if (std::strcmp(flag, "--help") == 0 || std::strcmp(flag, "-h") == 0) {
      print_usage(argv[0]);
      return std::nullopt;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "render_screen: %s needs a value\n", flag);
      print_usage(argv[0]);
      return std::nullopt;
    }
    // Stepping i here makes the loop continue at the next flag. A leading dash is no obstacle, so
    // "--click -5,10" parses.
    const char* value = argv[++i];
    bool ok = true;
    if (std::strcmp(flag, "--dpi") == 0) {
      // Both bounds are allowed; against the 96 dpi base they give scales from 0.5 to 5.
      ok = parse_int(value, options.dpi) && options.dpi >= 48 && options.dpi <= 480;
    } else if (std::strcmp(flag, "--screen") == 0) {
      ok = parse_pair(value, 'x', options.screen_width, options.screen_height) && options.screen_width > 0 &&
           options.screen_height > 0;
    } else if (std::strcmp(flag, "--click") == 0) {
      LogicalPoint p;
      ok = parse_pair(value, ',', p.x, p.y);
      if (ok) options.clicks.push_back(p);
    } else if (std::strcmp(flag, "--out") == 0) {
      options.out = value;
      ok = !options.out.empty();
    } else {
      std::fprintf(stderr, "render_screen: unknown option %s\n", flag);
      print_usage(argv[0]);
      return std::nullopt;
    }
    if (!ok) {
      std::fprintf(stderr, "render_screen: bad value '%s' for %s\n", value, flag);
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace render_screen
