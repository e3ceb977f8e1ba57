// The framework's text types. WCHAR is char16_t on this layer and wchar_t on Windows, so
// the strings are spelled through WCHAR: their c_str() is an LPCWSTR on both.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace mockui {

using WideString = std::basic_string<WCHAR>;
using WideStringList = std::vector<WideString>;

}  // namespace mockui
