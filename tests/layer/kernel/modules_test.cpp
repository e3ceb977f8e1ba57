// Module handles, GetProcAddress, and the kernel's wide-string helpers.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/handle_table.h"

namespace {

// Tests the lookup of modules and exported functions and the wide-string copy and length calls,
// checking both the results and the thread's last-error value. Two parameterized suites run one
// test body over a table of cases: module spellings for GetModuleHandleW and limits for lstrcpynW.
// The other tests cover the program's own module, one known export with its near misses, and null
// strings. Since a successful call need not touch the last error, it is cleared before a call
// whose failure code is checked.
struct ModuleCase {
  const char16_t* name;
  const char16_t* same_as;  // another spelling that must give the same handle, or null
  bool found;
};

class ModuleName : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(ModuleName, ResolvesCaseInsensitivelyWithTheExtensionOptional) {
  SetLastError(0);
  HMODULE module = GetModuleHandleW(GetParam().name);
  if (!GetParam().found) {
    EXPECT_EQ(module, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    return;
  }
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(win32::kind_of(win32::handle_value(module)), win32::ObjectKind::module);
  // A null name stands for the program's own module, so a named system module must not come back
  // as that same handle.
  EXPECT_NE(module, GetModuleHandleW(nullptr));
  if (GetParam().same_as) {
    EXPECT_EQ(module, GetModuleHandleW(GetParam().same_as));
  }
}

INSTANTIATE_TEST_SUITE_P(Names, ModuleName,
                         ::testing::Values(ModuleCase{u"user32.dll", u"USER32", true},
                                           ModuleCase{u"GDI32.DLL", u"gdi32", true},
                                           ModuleCase{u"Shell32.dll", u"shell32", true},
                                           ModuleCase{u"kernel32", u"KERNEL32.dll", true},
                                           ModuleCase{u"user32.exe", nullptr, false},
                                           ModuleCase{u"comctl32.dll", nullptr, false},
                                           ModuleCase{u"", nullptr, false},
                                           ModuleCase{u".dll", nullptr, false}));

TEST(Modules, TheProgramsOwnModuleIsStableAndDistinct) {
  HMODULE self = GetModuleHandleW(nullptr);
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(GetModuleHandleW(nullptr), self);
  EXPECT_NE(self, GetModuleHandleW(u"user32.dll"));
}

TEST(Modules, SetProcessDpiAwareIsFoundInUser32Only) {
  HMODULE user32 = GetModuleHandleW(u"user32.dll");
  FARPROC found = GetProcAddress(user32, "SetProcessDPIAware");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(found), reinterpret_cast<void*>(&SetProcessDPIAware));
  // Each pair misses in one way: the wrong letter case (function names, unlike module names, are
  // case-sensitive), an unknown name, and the right name asked of two modules that don't export
  // it.
  for (auto [module, name] : {std::pair{user32, "SetProcessDpiAware"}, std::pair{user32, "NoSuchFunction"},
                              std::pair{GetModuleHandleW(u"gdi32"), "SetProcessDPIAware"},
                              std::pair{GetModuleHandleW(nullptr), "SetProcessDPIAware"}}) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, name), nullptr) << name;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND)) << name;
  }
  SetLastError(0);
  // A name pointer whose value fits in 16 bits is an ordinal by Win32 convention, so 5 must be
  // taken as a number and not read as a string address.
  EXPECT_EQ(GetProcAddress(user32, reinterpret_cast<LPCSTR>(uintptr_t(5))), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
  // A handle that is not a module is refused.
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(uintptr_t(0x1234)), "SetProcessDPIAware"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

struct CopyCase {
  const char* name;
  int limit;
  std::u16string expected;  // what the destination holds up to its terminator
};

class CopyLimit : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyLimit, CopiesAtMostOneLessThanTheLimitAndTerminates) {
  WCHAR dest[16];
  for (WCHAR& c : dest) c = u'#';
  LPWSTR r = lstrcpynW(dest, u"Vistrel", GetParam().limit);
  EXPECT_EQ(r, dest);
  // Leave before the comparison below: with nothing written, dest has no terminator, and building
  // a string from it would read past the array.
  if (GetParam().limit <= 0) {
    EXPECT_EQ(dest[0], u'#') << "nothing may be written";
    return;
  }
  EXPECT_EQ(std::u16string(dest), GetParam().expected);
  // With limit 7, six units and a terminator fill indexes 0 to 6, so index 7 must still be '#'.
  // This also shows that the rest of the buffer isn't padded with zeros.
  EXPECT_EQ(dest[GetParam().expected.size() + 1], u'#') << "nothing past the terminator";
}

INSTANTIATE_TEST_SUITE_P(Limits, CopyLimit,
                         ::testing::Values(CopyCase{"roomy", 16, u"Vistrel"}, CopyCase{"exact", 8, u"Vistrel"},
                                           CopyCase{"one_short", 7, u"Vistre"}, CopyCase{"one", 1, u""},
                                           CopyCase{"zero", 0, u""}, CopyCase{"negative", -3, u""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Strings, LengthAndNullArguments) {
  EXPECT_EQ(lstrlenW(u"Vistrel"), 7);
  EXPECT_EQ(lstrlenW(u""), 0);
  EXPECT_EQ(lstrlenW(nullptr), 0);
  WCHAR dest[4] = u"abc";
  // A null source still yields a terminated, empty destination, overwriting the 'a'; a null
  // destination is answered with null.
  lstrcpynW(dest, nullptr, 4);
  EXPECT_EQ(dest[0], 0);
  EXPECT_EQ(lstrcpynW(nullptr, u"x", 4), nullptr);
}

}  // namespace
