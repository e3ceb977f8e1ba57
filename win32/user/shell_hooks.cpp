/*
 * Holds the single ShellHooks object, created on first use with both hooks null.
 */
#include "user/shell_hooks.h"

namespace win32 {

ShellHooks& shell_hooks() {
  static ShellHooks hooks;
  return hooks;
}

}  // namespace win32
