/*
 * Fills one table of xkbcommon function pointers on the first call; later calls get the same
 * table, or the same null after a failure.
 */
#include "driver/wayland/wayland_xkb_library.h"

#include "driver/library_loader.h"

namespace win32 {

const WaylandXkbLibrary* wayland_xkb_library() {
  static const WaylandXkbLibrary* loaded = load_library<WaylandXkbLibrary>(
      "libxkbcommon.so.0", "keys will be ignored", [](WaylandXkbLibrary& table, void* handle) {
        bool whole = true;
// resolve stands left of && so that each name is still tried after a miss.
#define W32_WAYLAND_XKB_RESOLVE(name) whole = resolve(handle, #name, table.name) && whole;
        W32_WAYLAND_XKB_FUNCTIONS(W32_WAYLAND_XKB_RESOLVE)
#undef W32_WAYLAND_XKB_RESOLVE
        return whole;
      });
  return loaded;
}

}  // namespace win32
