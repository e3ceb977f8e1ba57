// The soak run: many clicks and tray menus through the real message loop, with the
// resident set and the live windows, menus and GDI objects printed as it goes.
//
//   soak [CLICKS [MENUS [MAX_GROWTH_KB]]]     default: 100000 clicks, 1000 menus, 8192 KB
//
// Exits with 1 when a live-object count moved, the resident set grew by more than
// MAX_GROWTH_KB over the second half of the run, or "Exit" did not end the program with 0.
#include <cstdio>
#include <cstdlib>

#include "soak_session.h"

int main(int argc, char** argv) {
  soak::SoakPlan plan;
  if (argc > 1) plan.clicks = std::strtoull(argv[1], nullptr, 10);
  if (argc > 2) plan.menus = std::strtoull(argv[2], nullptr, 10);
  if (argc > 3) plan.max_growth_kilobytes = std::strtoull(argv[3], nullptr, 10);

  std::printf("soak: %zu clicks, %zu tray menus on the headless screen at 120 DPI\n", plan.clicks, plan.menus);
  const soak::SoakResult result = soak::run_soak(plan);
  std::printf("%10s %8s %10s %8s %6s %5s\n", "clicks", "menus", "rss_kb", "windows", "menus", "gdi");
  for (const soak::Sample& s : result.samples)
    std::printf("%10zu %8zu %10zu %8zu %6zu %5zu\n", s.clicks, s.menus, s.resident_kilobytes, s.windows, s.live_menus,
                s.gdi_objects);
  std::printf("exit code %d\n", result.exit_code);
  if (!result.failure.empty()) {
    std::printf("FAILED: %s\n", result.failure.c_str());
    return 1;
  }
  std::printf("live objects and resident set flat\n");
  return 0;
}
