// The command line of render_screen.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace render_screen {

struct LogicalPoint {
  int x = 0;
  int y = 0;
};

struct Options {
  int dpi = 96;
  int screen_width = 2560;
  int screen_height = 1600;
  std::vector<LogicalPoint> clicks;
  std::string out = "screen.png";
};

// Answers the options, or nullopt after writing what is wrong (or the usage) to stderr.
std::optional<Options> parse_options(int argc, char** argv);

}  // namespace render_screen
