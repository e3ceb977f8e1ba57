#include "driver/driver.h"
#include "driver/display_driver_slot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "driver/headless/headless_driver.h"
#if W32_HAVE_X11
#include "driver/x11/x11_driver.h"
#endif
#if W32_HAVE_WAYLAND
#include "driver/wayland/wayland_driver.h"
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

// A compositor's socket where libwayland looks when WAYLAND_DISPLAY is not set.
bool default_wayland_socket_exists() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat st {};
  return stat((std::string(runtime) + "/wayland-0").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

std::unique_ptr<Driver> open_x11() {
#if W32_HAVE_X11
  return X11Driver::open();
#else
  std::fprintf(stderr, "vistrel: this build has no X11 display driver; set W32_DRIVER=wayland or headless\n");
  return nullptr;
#endif
}

std::unique_ptr<Driver> open_wayland() {
#if W32_HAVE_WAYLAND
  return WaylandDriver::open();
#else
  std::fprintf(stderr,
               "vistrel: this build has no Wayland display driver; on a Wayland desktop set DISPLAY to XWayland "
               "and W32_DRIVER=x11, or set W32_DRIVER=headless for a virtual screen\n");
  return nullptr;
#endif
}

// A session names its display in the environment: WAYLAND_DISPLAY (or a socket passed in
// WAYLAND_SOCKET) for a Wayland compositor, DISPLAY for an X server. A Wayland desktop
// with XWayland sets both, and the program then talks to the compositor itself. With
// neither set, a compositor's default socket still counts, since that is where libwayland
// looks; a socket alone does not outrank a DISPLAY the user set, which may be a stale
// compositor's leftover.
std::unique_ptr<Driver> open_from_environment() {
  const char* chosen = std::getenv("W32_DRIVER");
  if (chosen && std::strcmp(chosen, "headless") == 0) return HeadlessDriver::from_environment();
  if (chosen && std::strcmp(chosen, "wayland") == 0) return open_wayland();
  if (chosen && std::strcmp(chosen, "x11") == 0) return open_x11();
  if (chosen && *chosen) {
    std::fprintf(stderr, "vistrel: unknown W32_DRIVER '%s' (use wayland, x11 or headless)\n", chosen);
    return nullptr;
  }
  if (is_set("WAYLAND_DISPLAY") || is_set("WAYLAND_SOCKET")) return open_wayland();
  if (is_set("DISPLAY")) return open_x11();
  if (default_wayland_socket_exists()) return open_wayland();
  std::fprintf(stderr,
               "vistrel: no display to open: neither WAYLAND_DISPLAY nor DISPLAY is set (run inside a Wayland or X11 "
               "desktop session, or set W32_DRIVER=headless for a virtual screen)\n");
  return nullptr;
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
