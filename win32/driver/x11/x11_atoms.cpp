/*
 * Fills the atom members from one table that pairs each name with the member it belongs to. A
 * first pass sends every request and a second collects the replies in the same order, so cookie i
 * always belongs to row i. A new atom needs its member and a row here.
 */
#include "driver/x11/x11_atoms.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "driver/x11/x11_reply.h"

namespace win32 {

bool X11Atoms::intern(xcb_connection_t* connection, int screen_number) {
  // Kept in a named string because the table holds a pointer into it until the requests are sent.
  // Screen 0 gives _XSETTINGS_S0.
  std::string xsettings = "_XSETTINGS_S" + std::to_string(screen_number);
  const std::pair<const char*, xcb_atom_t*> names[] = {
      {"UTF8_STRING", &UTF8_STRING},
      {"WM_PROTOCOLS", &WM_PROTOCOLS},
      {"WM_DELETE_WINDOW", &WM_DELETE_WINDOW},
      {"WM_STATE", &WM_STATE},
      {"WM_CHANGE_STATE", &WM_CHANGE_STATE},
      {"WM_CLIENT_LEADER", &WM_CLIENT_LEADER},
      {"_MOTIF_WM_HINTS", &MOTIF_WM_HINTS},
      {"_NET_WM_NAME", &NET_WM_NAME},
      {"_NET_WM_ICON_NAME", &NET_WM_ICON_NAME},
      {"_NET_WM_ICON", &NET_WM_ICON},
      {"_NET_WM_PID", &NET_WM_PID},
      {"_NET_WM_PING", &NET_WM_PING},
      {"_NET_WM_STATE", &NET_WM_STATE},
      {"_NET_WM_STATE_HIDDEN", &NET_WM_STATE_HIDDEN},
      {"_NET_WM_WINDOW_TYPE", &NET_WM_WINDOW_TYPE},
      {"_NET_WM_WINDOW_TYPE_NORMAL", &NET_WM_WINDOW_TYPE_NORMAL},
      {"_NET_WM_WINDOW_TYPE_DIALOG", &NET_WM_WINDOW_TYPE_DIALOG},
      {"_NET_WM_WINDOW_TYPE_POPUP_MENU", &NET_WM_WINDOW_TYPE_POPUP_MENU},
      {"_NET_WM_WINDOW_TYPE_TOOLTIP", &NET_WM_WINDOW_TYPE_TOOLTIP},
      {"_NET_ACTIVE_WINDOW", &NET_ACTIVE_WINDOW},
      {"_NET_FRAME_EXTENTS", &NET_FRAME_EXTENTS},
      {"_NET_REQUEST_FRAME_EXTENTS", &NET_REQUEST_FRAME_EXTENTS},
      {"RESOURCE_MANAGER", &RESOURCE_MANAGER},
      {"_XSETTINGS_SETTINGS", &XSETTINGS_SETTINGS},
      {xsettings.c_str(), &XSETTINGS_SELECTION},
  };
  std::vector<xcb_intern_atom_cookie_t> cookies;
  cookies.reserve(std::size(names));
  // The 0 is only_if_exists: the server creates names it does not know yet.
  for (const auto& [name, slot] : names)
    cookies.push_back(xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name));
  bool all = true;
  for (size_t i = 0; i < cookies.size(); ++i) {
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[i], nullptr));
    // A missing reply leaves the member as it was and the loop goes on, so the other replies are
    // still collected.
    if (reply)
      *names[i].second = reply->atom;
    else
      all = false;
  }
  return all;
}

}  // namespace win32
