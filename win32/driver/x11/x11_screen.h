// What the screen looks like to the program: the primary monitor's rectangle (RandR) and
// the DPI (Xft.dpi, else the screen's physical size).
#pragma once

#include <xcb/xcb.h>

#include <optional>
#include <string_view>

#include "driver/driver.h"
#include "driver/x11/x11_atoms.h"

namespace win32 {

// The value of the Xft.dpi resource in a RESOURCE_MANAGER string, if present and sensible.
std::optional<double> parse_xft_dpi(std::string_view resources);
// Pixels per inch from a size in pixels and millimetres, rounded to a whole number as
// toolkits do (whole millimetres make the exact quotient slightly off); 0 when unknown.
int dpi_from_size(int pixels, int millimetres);
int round_dpi(double dpi);

// The primary output's CRTC, else the first active CRTC, else the whole screen.
ScreenRect query_primary_monitor(xcb_connection_t* connection, const xcb_screen_t* screen);
// Xft.dpi, else the screen's height in pixels over its height in millimetres, else 96.
int query_dpi(xcb_connection_t* connection, const xcb_screen_t* screen, const X11Atoms& atoms);

}  // namespace win32
