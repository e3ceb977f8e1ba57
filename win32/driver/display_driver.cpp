#include "driver/driver.h"
#include "driver/display_driver_slot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/headless/headless_driver.h"
#if W32_HAVE_X11
#include "driver/x11/x11_driver.h"
#endif

namespace win32 {
namespace {

struct DriverSlot {
  std::unique_ptr<Driver> driver;
  bool tried = false;
  uint64_t generation = 0;
};

DriverSlot& slot() {
  static DriverSlot instance;
  return instance;
}

bool is_set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// A Wayland session without XWayland leaves DISPLAY unset; the X11 driver's own message
// would not tell the user why nothing else was tried. This is the one place that answers
// for a session the built-in drivers cannot reach.
void explain_unreachable_session() {
  std::fprintf(stderr,
               "vistrel: DISPLAY is not set but WAYLAND_DISPLAY is: this build's X11 driver needs an X server, "
               "which on a Wayland desktop is XWayland (enable it, or set DISPLAY to it), or set "
               "W32_DRIVER=headless for a virtual screen\n");
}

std::unique_ptr<Driver> open_from_environment() {
  const char* chosen = std::getenv("W32_DRIVER");
  if (chosen && std::strcmp(chosen, "headless") == 0) return HeadlessDriver::from_environment();
  if (chosen && *chosen && std::strcmp(chosen, "x11") != 0) {
    std::fprintf(stderr, "vistrel: unknown W32_DRIVER '%s' (use x11 or headless)\n", chosen);
    return nullptr;
  }
  if (!is_set("DISPLAY") && is_set("WAYLAND_DISPLAY")) {
    explain_unreachable_session();
    return nullptr;
  }
#if W32_HAVE_X11
  return X11Driver::open();
#else
  std::fprintf(stderr, "vistrel: this build has no X11 display driver; set W32_DRIVER=headless\n");
  return nullptr;
#endif
}

}  // namespace

Driver* display_driver() {
  DriverSlot& s = slot();
  if (!s.driver && !s.tried) {
    s.tried = true;
    s.driver = open_from_environment();
    ++s.generation;
  }
  return s.driver.get();
}

Driver* opened_display_driver() { return slot().driver.get(); }

uint64_t display_driver_generation() { return slot().generation; }

void install_display_driver(std::unique_ptr<Driver> driver) {
  DriverSlot& s = slot();
  // The old driver goes first, so two drivers never hold the display at once.
  s.driver.reset();
  s.driver = std::move(driver);
  s.tried = true;
  ++s.generation;
}

}  // namespace win32
