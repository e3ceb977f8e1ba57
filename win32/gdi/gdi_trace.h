// Recording of GDI calls for the testing trace. Recording costs one branch when off.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace win32::gdi {

bool tracing();
void trace(std::string_view function, std::initializer_list<int64_t> args, int64_t result,
           std::u16string_view text = {});

template <typename H>
int64_t traced(H handle) {
  return static_cast<int64_t>(reinterpret_cast<uintptr_t>(handle));
}

}  // namespace win32::gdi
