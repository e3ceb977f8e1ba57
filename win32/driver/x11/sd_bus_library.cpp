/*
 * Looks for signs of a session bus and binds libsystemd's sd-bus functions at run time, so the
 * program starts without that library. The loader runs once, and its table, or null, is the answer
 * for the rest of the process.
 */
#if W32_HAVE_SDBUS

#include "driver/x11/sd_bus_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace win32 {

bool user_bus_may_exist() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Without XDG_RUNTIME_DIR, user 1000 gets /run/user/1000/bus.
  const std::string dir = runtime && *runtime ? runtime : "/run/user/" + std::to_string(getuid());
  // Existence is all that is tested: a socket file nobody listens on still answers true.
  return access((dir + "/bus").c_str(), F_OK) == 0;
}

const SdBusLibrary* sd_bus_library() {
  static const SdBusLibrary* loaded = [] () -> const SdBusLibrary* {
    void* handle = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      std::fprintf(stderr, "vistrel: cannot load libsystemd (%s); the icon uses the system tray only\n", dlerror());
      return nullptr;
    }
    // Kept for the life of the process: the bus and its callbacks live as long.
    auto* library = new SdBusLibrary();
    bool whole = true;
#define W32_SD_BUS_RESOLVE(name)                                                               \
  library->name = reinterpret_cast<decltype(library->name)>(dlsym(handle, "sd_bus_" #name)); \
  whole = whole && library->name;
    W32_SD_BUS_FUNCTIONS(W32_SD_BUS_RESOLVE)
#undef W32_SD_BUS_RESOLVE
    library->vtable_format = static_cast<const unsigned*>(dlsym(handle, "sd_bus_object_vtable_format"));
    // A partial table is dropped whole, so callers need not check single pointers.
    if (!whole || !library->vtable_format) {
      std::fprintf(stderr, "vistrel: libsystemd lacks functions this program needs; the icon uses the system tray only\n");
      delete library;
      dlclose(handle);
      return nullptr;
    }
    return library;
  }();
  return loaded;
}

}  // namespace win32

#endif
