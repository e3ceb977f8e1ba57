// Shared libraries the driver loads when it first needs them, kept for the life of the
// process (what they make lives as long).
#pragma once

#include <dlfcn.h>

#include <cstdio>

namespace win32 {

// Loads `soname` and lets `fill` resolve the table's functions from it; null, with one line
// on stderr ending in `consequence`, when the library or any function is missing.
template <typename Table, typename Fill>
const Table* load_library(const char* soname, const char* consequence, Fill fill) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "vistrel: cannot load %s (%s); %s\n", soname, dlerror(), consequence);
    return nullptr;
  }
  auto* table = new Table();
  if (!fill(*table, handle)) {
    std::fprintf(stderr, "vistrel: %s lacks functions this program needs; %s\n", soname, consequence);
    delete table;
    dlclose(handle);
    return nullptr;
  }
  return table;
}

// Resolves one function of a loaded library; answers whether it is there.
template <typename Pointer>
bool resolve(void* handle, const char* name, Pointer& pointer) {
  pointer = reinterpret_cast<Pointer>(dlsym(handle, name));
  return pointer != nullptr;
}

}  // namespace win32
