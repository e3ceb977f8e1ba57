// Module handles: the program's own module and the four system modules whose functions
// this layer provides. Each is an HINSTANCE of kind module in a handle table, made on first
// use and kept for the life of the process, so a module handle never goes stale.
#include <shellapi.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/handle_table.h"

namespace win32 {
namespace {

struct Export {
  const char* name;
  FARPROC address;
};

struct Module {
  const char16_t* name;  // null for the program itself
  std::vector<Export> exports;
};

template <typename F>
FARPROC as_proc(F* f) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(f));
}

HandleTable<Module>& modules() {
  static HandleTable<Module> table(ObjectKind::module);
  return table;
}

enum ModuleIndex { program, user32, gdi32, shell32, kernel32, module_count };

uint64_t module_value(ModuleIndex index) {
  static uint64_t values[module_count] = {};
  if (!values[index]) {
    auto m = std::make_unique<Module>();
    switch (index) {
      case program: m->name = nullptr; break;
      case user32:
        m->name = u"user32";
        m->exports = {{"SetProcessDPIAware", as_proc(&SetProcessDPIAware)},
                      {"GetSystemMetrics", as_proc(&GetSystemMetrics)},
                      {"GetSysColor", as_proc(&GetSysColor)},
                      {"GetForegroundWindow", as_proc(&GetForegroundWindow)}};
        break;
      case gdi32:
        m->name = u"gdi32";
        m->exports = {{"GetDeviceCaps", as_proc(&GetDeviceCaps)}, {"GetStockObject", as_proc(&GetStockObject)}};
        break;
      case shell32: m->name = u"shell32"; m->exports = {{"Shell_NotifyIconW", as_proc(&Shell_NotifyIconW)}}; break;
      case kernel32:
        m->name = u"kernel32";
        m->exports = {{"GetLastError", as_proc(&GetLastError)},
                      {"SetLastError", as_proc(&SetLastError)},
                      {"GetModuleHandleW", as_proc(&GetModuleHandleW)},
                      {"GetProcAddress", as_proc(&GetProcAddress)},
                      {"lstrcpynW", as_proc(&lstrcpynW)},
                      {"lstrlenW", as_proc(&lstrlenW)}};
        break;
      case module_count: break;
    }
    values[index] = modules().insert(std::move(m));
  }
  return values[index];
}

char16_t lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

// The name without a trailing ".dll", lower-cased; a name with any other extension keeps
// it, so that "user32.exe" does not match "user32".
std::u16string base_name(const char16_t* name) {
  std::u16string s;
  for (const char16_t* p = name; *p; ++p) s.push_back(lower(*p));
  if (s.size() > 4 && s.compare(s.size() - 4, 4, u".dll") == 0) s.resize(s.size() - 4);
  return s;
}

}  // namespace
}  // namespace win32

using namespace win32;

HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
  if (!lpModuleName) return make_handle<HMODULE>(module_value(program));
  std::u16string wanted = base_name(lpModuleName);
  for (ModuleIndex index : {user32, gdi32, shell32, kernel32}) {
    uint64_t value = module_value(index);
    if (wanted == modules().get(value)->name) return make_handle<HMODULE>(value);
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  Module* m = modules().get(handle_value(hModule));
  if (!hModule) m = modules().get(module_value(program));
  if (!m) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // Lookups by ordinal are not supported: no module here has ordinals.
  if (!lpProcName || reinterpret_cast<uintptr_t>(lpProcName) < 0x10000) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  for (const Export& e : m->exports)
    if (std::strcmp(e.name, lpProcName) == 0) return e.address;
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}
