#include "driver/x11/xkb_library.h"

#include <dlfcn.h>

#include <cstdio>

namespace win32 {

const XkbLibrary* xkb_library() {
  static const XkbLibrary* loaded = []() -> const XkbLibrary* {
    // The X11 part brings in xkbcommon and the XKB protocol library it is built on, and a
    // lookup through its handle finds their functions too.
    void* handle = dlopen("libxkbcommon-x11.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      std::fprintf(stderr, "vistrel: cannot load xkbcommon (%s); keys will be ignored\n", dlerror());
      return nullptr;
    }
    // Kept for the life of the process, as the keyboard state it makes is.
    auto* library = new XkbLibrary();
    bool whole = true;
#define W32_XKB_RESOLVE(name)                                                     \
  library->name = reinterpret_cast<decltype(library->name)>(dlsym(handle, #name)); \
  whole = whole && library->name;
    W32_XKB_FUNCTIONS(W32_XKB_RESOLVE)
#undef W32_XKB_RESOLVE
    if (!whole) {
      std::fprintf(stderr, "vistrel: xkbcommon lacks functions this program needs; keys will be ignored\n");
      delete library;
      dlclose(handle);
      return nullptr;
    }
    return library;
  }();
  return loaded;
}

}  // namespace win32
