// An opt-in report of the moment the first frame reached the X server, for measuring
// start-up from the outside: with W32_FIRST_FRAME_FD=N in the environment, the first
// present writes one line with the CLOCK_MONOTONIC time in nanoseconds to fd N and closes
// it. Without the variable nothing is ever written and no round trip is made.
#pragma once

#include <xcb/xcb.h>

#include <optional>
#include <string_view>

namespace win32 {

// The descriptor W32_FIRST_FRAME_FD names: a whole decimal number from 0 to INT_MAX, or
// nothing.
std::optional<int> parse_descriptor(std::string_view text);

// Called after every present has been flushed; only the first call does anything.
void report_first_frame(xcb_connection_t* connection);

}  // namespace win32
