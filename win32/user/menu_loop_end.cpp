/*
 * Closes a menu loop; with no command the result is 0 under TPM_RETURNCMD and TRUE otherwise.
 */
#include "user/menu_loop_end.h"

#include "user/user_state.h"
#include "user/window_proc_call.h"

namespace win32 {

BOOL end_menu_loop(HWND owner, UINT flags, std::optional<WPARAM> quit, std::optional<UINT_PTR> command) {
  if (quit) PostQuitMessage(int(*quit));
  if (peek_window(owner)) send(owner, WM_EXITMENULOOP, TRUE, 0);
  if (!command) return (flags & TPM_RETURNCMD) ? 0 : TRUE;
  if (flags & TPM_RETURNCMD) return BOOL(*command);
  // Checked again because the owner may have been destroyed while handling WM_EXITMENULOOP.
  if (peek_window(owner)) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(*command, 0), 0);
  return TRUE;
}

}  // namespace win32
