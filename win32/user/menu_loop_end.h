// How TrackPopupMenu's modal loop ends, whether the layer drew the menu or a tray host did.
#pragma once

#include <windows.h>

#include <optional>

namespace win32 {

// The WM_QUIT the loop took (its exit code in `quit`) is posted again for the program's own
// loop and the owner hears WM_EXITMENULOOP; the command chosen, if any, is then returned
// (TPM_RETURNCMD) or posted to the owner as WM_COMMAND. Answers what TrackPopupMenu returns.
BOOL end_menu_loop(HWND owner, UINT flags, std::optional<WPARAM> quit, std::optional<UINT_PTR> command);

}  // namespace win32
