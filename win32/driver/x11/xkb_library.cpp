#include "driver/x11/xkb_library.h"

#include "driver/library_loader.h"

namespace win32 {

const XkbLibrary* xkb_library() {
  // The X11 part brings in xkbcommon and the XKB protocol library it is built on, and a
  // lookup through its handle finds their functions too.
  static const XkbLibrary* loaded =
      load_library<XkbLibrary>("libxkbcommon-x11.so.0", "keys will be ignored", [](XkbLibrary& table, void* handle) {
        bool whole = true;
#define W32_XKB_RESOLVE(name) whole = resolve(handle, #name, table.name) && whole;
        W32_XKB_FUNCTIONS(W32_XKB_RESOLVE)
#undef W32_XKB_RESOLVE
        return whole;
      });
  return loaded;
}

}  // namespace win32
