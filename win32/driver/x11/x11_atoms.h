// The atoms the driver speaks, interned once when the display opens. All requests go out
// before the first reply is read, so opening costs one round trip, not one per name.
#pragma once

#include <xcb/xcb.h>

namespace win32 {

struct X11Atoms {
  xcb_atom_t UTF8_STRING = XCB_ATOM_NONE;
  xcb_atom_t WM_PROTOCOLS = XCB_ATOM_NONE;
  xcb_atom_t WM_DELETE_WINDOW = XCB_ATOM_NONE;
  xcb_atom_t WM_STATE = XCB_ATOM_NONE;
  xcb_atom_t WM_CHANGE_STATE = XCB_ATOM_NONE;
  xcb_atom_t WM_CLIENT_LEADER = XCB_ATOM_NONE;
  xcb_atom_t MOTIF_WM_HINTS = XCB_ATOM_NONE;
  xcb_atom_t NET_WM_NAME = XCB_ATOM_NONE;
  xcb_atom_t NET_WM_ICON_NAME = XCB_ATOM_NONE;
  xcb_atom_t NET_WM_ICON = XCB_ATOM_NONE;
  xcb_atom_t NET_WM_PID = XCB_ATOM_NONE;
  xcb_atom_t NET_WM_PING = XCB_ATOM_NONE;
  xcb_atom_t NET_WM_STATE = XCB_ATOM_NONE;
  xcb_atom_t NET_WM_STATE_HIDDEN = XCB_ATOM_NONE;
  xcb_atom_t NET_WM_WINDOW_TYPE = XCB_ATOM_NONE;
  xcb_atom_t NET_WM_WINDOW_TYPE_NORMAL = XCB_ATOM_NONE;
  xcb_atom_t NET_WM_WINDOW_TYPE_DIALOG = XCB_ATOM_NONE;
  xcb_atom_t NET_WM_WINDOW_TYPE_POPUP_MENU = XCB_ATOM_NONE;
  xcb_atom_t NET_WM_WINDOW_TYPE_TOOLTIP = XCB_ATOM_NONE;
  xcb_atom_t NET_ACTIVE_WINDOW = XCB_ATOM_NONE;
  xcb_atom_t NET_FRAME_EXTENTS = XCB_ATOM_NONE;
  xcb_atom_t NET_REQUEST_FRAME_EXTENTS = XCB_ATOM_NONE;
  xcb_atom_t RESOURCE_MANAGER = XCB_ATOM_NONE;
  xcb_atom_t XSETTINGS_SETTINGS = XCB_ATOM_NONE;
  xcb_atom_t XSETTINGS_SELECTION = XCB_ATOM_NONE;  // _XSETTINGS_S<screen>

  // Answers false when the server refused any of the names.
  bool intern(xcb_connection_t* connection, int screen_number);
};

}  // namespace win32
