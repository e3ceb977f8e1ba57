/*
 * Decides whether a user bus is worth trying, and fills one table of libsystemd function pointers
 * that all callers share.
 */
#if W32_HAVE_SDBUS

#include "driver/sni/sd_bus_library.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "driver/library_loader.h"

namespace win32 {

bool user_bus_may_exist() {
  // An address that is set but empty counts as unset.
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string dir = runtime && *runtime ? runtime : "/run/user/" + std::to_string(getuid());
  return access((dir + "/bus").c_str(), F_OK) == 0;
}

const SdBusLibrary* sd_bus_library() {
  // The static makes this a single attempt per process: a failed load is remembered as null and
  // not tried again.
  static const SdBusLibrary* loaded = load_library<SdBusLibrary>(
      "libsystemd.so.0", "the icon uses the system tray only", [](SdBusLibrary& table, void* handle) {
        bool whole = true;
// resolve stands before the && so that it still runs for the remaining names after one has failed.
#define W32_SD_BUS_RESOLVE(name) whole = resolve(handle, "sd_bus_" #name, table.name) && whole;
        W32_SD_BUS_FUNCTIONS(W32_SD_BUS_RESOLVE)
#undef W32_SD_BUS_RESOLVE
        return resolve(handle, "sd_bus_object_vtable_format", table.vtable_format) && whole;
      });
  return loaded;
}

// Needs the library loaded already, as the table is read without a null check.
void start_vtable(sd_bus_vtable& first) {
  first.type = _SD_BUS_VTABLE_START;
  first.flags = 0;
  first.x.start.element_size = sizeof(sd_bus_vtable);
  first.x.start.features = _SD_BUS_VTABLE_PARAM_NAMES;
  first.x.start.vtable_format_reference = sd_bus_library()->vtable_format;
}

}  // namespace win32

#endif
