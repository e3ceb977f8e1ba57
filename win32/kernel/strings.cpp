// The kernel's wide-string helpers.
#include <windows.h>

// Copies and measures UTF-16 text in code units, accepting null sources; a copy limit of 4 stores
// at most three units and the terminator.
LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) {
  if (!lpString1 || iMaxLength <= 0) return lpString1;
  if (!lpString2) {
    lpString1[0] = 0;
    return lpString1;
  }
  int i = 0;
  for (; i < iMaxLength - 1 && lpString2[i]; ++i) lpString1[i] = lpString2[i];
  lpString1[i] = 0;
  return lpString1;
}

int WINAPI lstrlenW(LPCWSTR lpString) {
  if (!lpString) return 0;
  int n = 0;
  while (lpString[n]) ++n;
  return n;
}
