// The window-manager properties of a top-level surface (ICCCM and EWMH): what it is called,
// which class it belongs to, that its size is fixed, which buttons its frame offers, whom
// it belongs to and which protocols it answers. The values are built by plain functions so
// that they can be checked without a server.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/x11/x11_atoms.h"

namespace win32 {

enum : uint32_t {
  WM_NORMAL_HINTS_US_POSITION = 1,
  WM_NORMAL_HINTS_P_POSITION = 4,
  WM_NORMAL_HINTS_P_MIN_SIZE = 16,
  WM_NORMAL_HINTS_P_MAX_SIZE = 32,
  WM_NORMAL_HINTS_P_WIN_GRAVITY = 512,
};
enum : uint32_t { WM_STATE_WITHDRAWN = 0, WM_STATE_NORMAL = 1, WM_STATE_ICONIC = 3 };
enum : uint32_t { MWM_HINTS_FUNCTIONS = 1, MWM_HINTS_DECORATIONS = 2 };
enum : uint32_t { MWM_FUNC_RESIZE = 2, MWM_FUNC_MOVE = 4, MWM_FUNC_MINIMIZE = 8, MWM_FUNC_CLOSE = 32 };
enum : uint32_t {
  MWM_DECOR_BORDER = 2,
  MWM_DECOR_RESIZEH = 4,
  MWM_DECOR_TITLE = 8,
  MWM_DECOR_MENU = 16,
  MWM_DECOR_MINIMIZE = 32,
};

// WM_NORMAL_HINTS: the client size, the frame position as the program's own choice, and
// for a window that is not resizable a minimum equal to the maximum.
std::array<uint32_t, 18> normal_hints_value(const SurfaceParams& params);
// _MOTIF_WM_HINTS: move always, minimise and close when the window has those boxes.
std::array<uint32_t, 5> motif_hints_value(const SurfaceParams& params);
// WM_HINTS: takes focus on click, starts normal or iconic, grouped under the leader.
std::array<uint32_t, 9> wm_hints_value(bool iconic, xcb_window_t group_leader);
// WM_CLASS: the instance and the class, each followed by a NUL.
std::string wm_class_value(const std::string& instance, const std::string& class_name);

// _NET_WM_ICON: for each image its width, its height and its pixels, ARGB with straight
// alpha, row by row.
std::vector<uint32_t> net_wm_icon_value(const std::vector<IconImage>& images);

// The instance part of WM_CLASS: RESOURCE_NAME when set, else the program's name.
std::string resource_instance_name();

struct TopLevelContext {
  xcb_connection_t* connection;
  const X11Atoms* atoms;
  xcb_window_t leader;
  xcb_window_t owner;  // the owner's X window for WM_TRANSIENT_FOR, or XCB_NONE
};

// Sets every property a managed window needs before it is first mapped.
void set_top_level_properties(const TopLevelContext& context, xcb_window_t window, const SurfaceParams& params);
// _NET_WM_NAME, WM_NAME and their icon-name twins.
void set_window_title(xcb_connection_t* connection, const X11Atoms& atoms, xcb_window_t window,
                      const std::u16string& title);
// _NET_WM_ICON, or no such property when there are no images.
void set_window_icon(xcb_connection_t* connection, const X11Atoms& atoms, xcb_window_t window,
                     const std::vector<IconImage>& images);
void set_window_type(xcb_connection_t* connection, const X11Atoms& atoms, xcb_window_t window, xcb_atom_t type);
void set_normal_hints(xcb_connection_t* connection, xcb_window_t window, const SurfaceParams& params);
void set_wm_hints(xcb_connection_t* connection, xcb_window_t window, bool iconic, xcb_window_t group_leader);

}  // namespace win32
