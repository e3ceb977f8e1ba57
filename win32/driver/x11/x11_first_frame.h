// An opt-in report of the moment the first frame reached the X server, for measuring
// start-up from the outside: with W32_FIRST_FRAME_FD=N in the environment, the first
// present writes one line with the CLOCK_MONOTONIC time in nanoseconds to fd N and closes
// it. Without the variable nothing is ever written and no round trip is made.
#pragma once

#include <xcb/xcb.h>

namespace win32 {

// Called after every present has been flushed; only the first call does anything.
void report_first_frame(xcb_connection_t* connection);

}  // namespace win32
