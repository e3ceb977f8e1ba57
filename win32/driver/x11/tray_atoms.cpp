/*
 * Interns the tray's atoms in two passes over one table that pairs each name with the field it
 * fills. Requests and replies are matched by index, so both loops must walk the table in the same
 * order.
 */
#include "driver/x11/tray_atoms.h"

#include <cstring>
#include <string>

#include "driver/x11/tray_xcb_owners.h"

namespace win32 {

TrayAtoms TrayAtoms::intern(xcb_connection_t* connection, int screen_number) {
  TrayAtoms atoms;
  // Screen 0 gives _NET_SYSTEM_TRAY_S0. The string stays a named local because the table keeps its
  // c_str().
  const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screen_number);
  struct Entry {
    const char* name;
    xcb_atom_t* atom;
  };
  const Entry entries[] = {
      {selection.c_str(), &atoms.system_tray_selection},
      {"_NET_SYSTEM_TRAY_OPCODE", &atoms.system_tray_opcode},
      {"_NET_SYSTEM_TRAY_VISUAL", &atoms.system_tray_visual},
      {"MANAGER", &atoms.manager},
      {"_XEMBED", &atoms.xembed},
      {"_XEMBED_INFO", &atoms.xembed_info},
      {"UTF8_STRING", &atoms.utf8_string},
      {"_NET_WM_NAME", &atoms.net_wm_name},
      {"_NET_WM_PID", &atoms.net_wm_pid},
      {"_NET_WM_WINDOW_TYPE", &atoms.net_wm_window_type},
      {"_NET_WM_WINDOW_TYPE_TOOLTIP", &atoms.net_wm_window_type_tooltip},
  };
  // All requests go out before the first reply is awaited: one round trip, not eleven.
  xcb_intern_atom_cookie_t cookies[std::size(entries)];
  for (size_t i = 0; i < std::size(entries); ++i)
    cookies[i] = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(entries[i].name)), entries[i].name);
  for (size_t i = 0; i < std::size(entries); ++i) {
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[i], nullptr));
    // A failed request leaves its field at XCB_ATOM_NONE, and the other atoms are still filled in.
    if (reply) *entries[i].atom = reply->atom;
  }
  return atoms;
}

}  // namespace win32
