// The popup menu being tracked, as the input router sees it: while one is open, every
// pointer and key event belongs to it.
#pragma once

#include "driver/driver.h"

namespace win32 {

bool menu_tracking_active();
void menu_input_button(ScreenPoint screen, MouseButton button, bool pressed);
void menu_input_motion(ScreenPoint screen);
void menu_input_key(Key key, bool pressed);
void menu_input_grab_lost();
// Ends tracking at once (the session is being torn down).
void cancel_menu_tracking();

}  // namespace win32
