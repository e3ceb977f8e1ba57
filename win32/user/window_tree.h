// Operations on whole windows that several API functions share: moving, showing,
// minimising and activating with the platform's messages, and tearing windows down.
#pragma once

#include <windows.h>

#include "user/user_state.h"

namespace win32 {

enum class Minimize : uint8_t { keep, minimize, restore };

// SetWindowPos's work: WM_WINDOWPOSCHANGING, the change itself (geometry, visibility, the
// minimised state, the driver's surface), activation unless SWP_NOACTIVATE, and
// WM_WINDOWPOSCHANGED.
void change_window_pos(HWND hwnd, int x, int y, int cx, int cy, UINT flags, Minimize minimize = Minimize::keep);

// Makes a top-level window the active one (null: none), with WM_ACTIVATE to both sides and
// the focus leaving a window that is no longer in the active tree.
void set_active_window(HWND hwnd, WORD how = WA_ACTIVE, bool tell_driver = true);
// Activates another window after `leaving` stops being eligible: its owner if visible,
// else the most recently created visible one.
void activate_other_than(HWND leaving);
// SetFocus's work with the messages; answers the previous focus.
HWND set_focus_window(HWND hwnd);

// Minimising a window hides the windows it owns and restoring it shows again those that
// minimising hid, each told by WM_SHOWWINDOW with SW_PARENTCLOSING or SW_PARENTOPENING.
// DefWindowProcW does the hiding and showing (follow_owner), so a procedure that answers
// the notice itself keeps its window as it is.
void show_owned_windows(HWND owner, bool show);
void follow_owner(HWND hwnd, bool show);

// Sends WM_SIZE and WM_MOVE for whatever changed since the procedure was last told (all
// of it the first time).
void report_size_and_move(HWND hwnd);

// Recomputes the client rectangle from the window rectangle and the style's frame.
void compute_client(Window& w);

// Frees a window whose destruction messages have been sent: tables, queue, icons, surface.
void free_window(HWND hwnd);

}  // namespace win32
