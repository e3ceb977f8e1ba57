// Clicks every element of the demo screen that changes its state, 10,000 times in turn,
// and prints the resident memory and the layer's live objects before and after. Both must
// stay flat: every repaint releases what it makes and the layer's caches are bounded.
// Exits with 1 when a live count grew (a leak), with 0 otherwise; memory is only printed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "app_session.h"
#include "win32/testing.h"

namespace {

constexpr int clicks = 10000;
// Enough clicks for every text of every state to have been drawn once, so that what the
// layer caches by design is already there when the first measure is taken.
constexpr int warm_up_clicks = 60;

long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

struct Live {
  win32::testing::GdiCounts gdi;
  size_t windows = 0;
  size_t menus = 0;
  long rss_kib = 0;
};

Live measure() {
  return {win32::testing::gdi_live_objects(), win32::testing::live_windows(), win32::testing::live_menus(),
          resident_kib()};
}

void print(const char* when, const Live& live) {
  std::printf("%-7s rss %7ld KiB  dcs %zu bitmaps %zu brushes %zu pens %zu fonts %zu windows %zu menus %zu\n", when,
              live.rss_kib, live.gdi.dcs, live.gdi.bitmaps, live.gdi.brushes, live.gdi.pens, live.gdi.fonts,
              live.windows, live.menus);
}

}  // namespace

int main(int argc, char** argv) {
  const int dpi = argc > 1 ? std::atoi(argv[1]) : 144;
  Live before;
  Live after;
  uint64_t presents = 0;
  const int exit_code = bench::run_demo_screen(dpi, [&](const bench::RunningApp& app) {
    const POINT targets[] = {
        bench::device_centre(app, 24, 111, 166, 166),   // mode card 0
        bench::device_centre(app, 179, 111, 321, 166),  // mode card 1
        bench::device_centre(app, 334, 111, 476, 166),  // mode card 2
        bench::device_centre(app, 24, 211, 238, 263),   // Delay
        bench::device_centre(app, 262, 211, 476, 263),  // Format
        bench::device_centre(app, 24, 291, 476, 353),   // capture button
    };
    const auto click = [&](int i) {
      win32::testing::click_client(app.window, targets[i % std::size(targets)]);
      win32::testing::pump();
    };
    for (int i = 0; i < warm_up_clicks; ++i) click(i);
    before = measure();
    const uint64_t first = bench::presents_of(app.window);
    for (int i = 0; i < clicks; ++i) click(i);
    presents = bench::presents_of(app.window) - first;
    after = measure();
  });

  std::printf("click_soak at %d DPI: %d clicks, %llu frames presented, exit code %d\n", dpi, clicks,
              static_cast<unsigned long long>(presents), exit_code);
  print("before", before);
  print("after", after);
  std::printf("rss growth %ld KiB\n", after.rss_kib - before.rss_kib);
  const bool flat = before.gdi == after.gdi && before.windows == after.windows && before.menus == after.menus;
  if (!flat) std::printf("LEAK: the layer's live objects grew over the clicks\n");
  if (presents != static_cast<uint64_t>(clicks)) std::printf("NOTE: not every click presented one frame\n");
  return flat && exit_code == 0 ? 0 : 1;
}
