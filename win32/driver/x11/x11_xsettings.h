// The XSETTINGS values the driver reads: the desktop's double-click time and its DPI.
// Without a settings manager (a bare window manager under Xvfb) the platform's usual double
// click and the X resources' or the screen's DPI stand.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "driver/x11/x11_atoms.h"

namespace win32 {

// The integer setting `name` in an _XSETTINGS_SETTINGS property value; nothing when the
// value is malformed or holds no such integer.
std::optional<int32_t> parse_xsettings_int(std::string_view data, std::string_view name);

// Xft/DPI (in 1024ths of a dot per inch) as dots per inch, when it is there and from 24 to
// 960.
std::optional<double> parse_xsettings_dpi(std::string_view data);

struct DesktopSettings {
  std::optional<int32_t> double_click_ms;  // Net/DoubleClickTime, 100 to 5000
  std::optional<double> dpi;               // Xft/DPI
};

// The settings of the screen's settings manager, if one runs: the question who owns the
// settings is sent first, with the driver's other questions, and its answer read after;
// only a running manager costs a round trip more.
xcb_get_selection_owner_cookie_t request_settings_owner(xcb_connection_t* connection, const X11Atoms& atoms);
DesktopSettings receive_settings(xcb_connection_t* connection, const X11Atoms& atoms,
                                 xcb_get_selection_owner_cookie_t owner);

}  // namespace win32
