// A long session of the whole program on the headless screen: a given number of clicks on
// the demo screen, with the tray menu opened now and then, and the program's memory and
// live objects sampled along the way. It ends through the tray menu's "Exit".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace soak {

struct SoakPlan {
  size_t clicks = 100000;
  size_t menus = 1000;
  size_t samples = 20;
  // Allowed growth of the resident set from the first sample after warm-up to the last.
  size_t max_growth_kilobytes = 8192;
};

struct Sample {
  size_t clicks = 0;
  size_t menus = 0;
  size_t resident_kilobytes = 0;
  size_t windows = 0;
  size_t live_menus = 0;
  size_t gdi_objects = 0;
};

struct SoakResult {
  int exit_code = -1;
  std::vector<Sample> samples;
  // Empty when every check held; otherwise what broke first.
  std::string failure;
};

SoakResult run_soak(const SoakPlan& plan);

}  // namespace soak
