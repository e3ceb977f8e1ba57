// The system colours of a light desktop theme, for GetSysColor and for brushes given as a
// system colour index + 1.
#pragma once

#include <windows.h>

namespace win32::gdi {

constexpr int sys_color_count = 31;
// False for an index the platform does not define.
bool sys_color(int index, COLORREF* color);
// A brush value n + 1 with n a system colour index names that colour.
inline bool is_sys_color_brush(uint64_t value) { return value >= 1 && value <= uint64_t(sys_color_count); }

}  // namespace win32::gdi
