// The atoms the notification-area code speaks, interned once per connection.
#pragma once

#include <xcb/xcb.h>

namespace win32 {

struct TrayAtoms {
  xcb_atom_t system_tray_selection = XCB_ATOM_NONE;  // the per-screen _NET_SYSTEM_TRAY_S<n>
  xcb_atom_t system_tray_opcode = XCB_ATOM_NONE;
  xcb_atom_t system_tray_visual = XCB_ATOM_NONE;
  xcb_atom_t manager = XCB_ATOM_NONE;
  xcb_atom_t xembed = XCB_ATOM_NONE;
  xcb_atom_t xembed_info = XCB_ATOM_NONE;
  xcb_atom_t utf8_string = XCB_ATOM_NONE;
  xcb_atom_t net_wm_name = XCB_ATOM_NONE;
  xcb_atom_t net_wm_pid = XCB_ATOM_NONE;
  xcb_atom_t net_wm_window_type = XCB_ATOM_NONE;
  xcb_atom_t net_wm_window_type_tooltip = XCB_ATOM_NONE;

  static TrayAtoms intern(xcb_connection_t* connection, int screen_number);
};

}  // namespace win32
