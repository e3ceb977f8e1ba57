// The fuzz target: the whole program on the headless screen, driven by one input. An
// input is a screen and show command, then steps; whenever a step legitimately ends the
// program (WM_DESTROY or WM_QUIT from outside, the display lost), the program is started
// again on a fresh screen with the rest of the input. The last run ends through "Exit".
#include <cstddef>
#include <cstdint>

#include "fuzz_run.h"

namespace {

// Restarts per input, so that one input cannot run for long.
constexpr int max_runs = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ByteReader in(data, size);
  const fuzz::Setup setup = fuzz::read_setup(in);
  fuzz::HandlePool pool;
  for (int run = 0; run < max_runs; ++run) {
    win32::testing::use_headless(setup.screen_width, setup.screen_height, setup.dpi);
    // The fresh layer may hand out values of its own again.
    pool.clear();
    fuzz::Run session(in, pool, setup);
    if (session.execute() == fuzz::RunEnd::exited) break;
  }
  return 0;
}
