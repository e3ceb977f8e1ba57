// The window manager's state for the one thread that owns every window: the class list,
// the window table, activation, focus and mouse capture. Window objects are reached only
// through their handles, and code that calls a window procedure looks the window up again
// afterwards, because the procedure may have destroyed it.
#pragma once

#include <cairo.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "core/handle_table.h"
#include "driver/driver.h"

namespace win32 {

struct WindowClass {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int class_extra = 0;
  int window_extra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON icon_small = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  bool builtin = false;
  size_t windows = 0;
};

struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;

struct Window {
  HWND hwnd = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD ex_style = 0;
  HWND parent = nullptr;  // child windows only
  HWND owner = nullptr;   // top-level windows only
  std::vector<HWND> children;  // z-order, topmost first
  UINT_PTR id = 0;
  HINSTANCE instance = nullptr;
  LONG_PTR user_data = 0;
  std::vector<uint8_t> extra;
  std::u16string text;

  // The window and client rectangles, in screen coordinates for a top-level window and in
  // the parent's client coordinates for a child.
  RECT rect{};
  RECT client{};

  // The update region is kept as its bounding rectangle, in client coordinates.
  RECT update{};
  bool erase_pending = false;

  // What WM_SIZE and WM_MOVE last told the procedure, so DefWindowProcW's handling of
  // WM_WINDOWPOSCHANGED reports only what changed.
  bool size_reported = false;
  bool move_reported = false;
  SIZE reported_size{};
  POINT reported_origin{};
  bool reported_minimized = false;

  // Top-level windows: the driver's surface, the backing image of the client area that
  // every window of the tree draws into, and the part of it not yet presented.
  SurfaceId surface = 0;
  CairoSurfacePtr image;
  RECT unpresented{};
  // Where the window's pixels are. Away from `image`, they are put there when anything
  // needs them: while a bitmap drawing the next frame has the window's image, they are in
  // the driver's last present; until the window first draws, they are its window colour.
  enum class Pixels : uint8_t { in_image, in_driver, window_colour };
  Pixels pixels = Pixels::in_image;

  // The icons WM_SETICON gave the window; without them it shows its class's.
  HICON icon_big = nullptr;
  HICON icon_small = nullptr;

  bool destroying = false;
  // Hidden because its owner was minimised: it comes back when the owner is restored.
  bool hidden_by_owner = false;

  // Built-in controls.
  HFONT font = nullptr;
  int check = BST_UNCHECKED;
  bool pushed = false;       // the pressed look while the mouse or Space holds it
  bool tracking = false;     // a press began on it and has not yet been released
  bool space_down = false;
};

struct UserState {
  HandleTable<Window> windows{ObjectKind::window};
  std::vector<std::shared_ptr<WindowClass>> classes;
  std::vector<HWND> top_levels;  // creation order
  HWND active = nullptr;
  HWND focus = nullptr;
  HWND capture = nullptr;
  int default_position_index = 0;
};

UserState& user_state();

// The window a handle names, or null (the last error is then ERROR_INVALID_WINDOW_HANDLE).
Window* find_window(HWND hwnd);
// The same without touching the last error.
Window* peek_window(HWND hwnd);

bool is_child(const Window& w);
// The top-level window at the root of a window's parent chain.
HWND root_of(HWND hwnd);
// A window and its ancestors are all visible, and the root is not minimised.
bool is_drawable(HWND hwnd);
// The window's client area's top-left corner, in screen coordinates and in the root's
// client coordinates.
POINT client_origin_on_screen(HWND hwnd);
POINT client_origin_in_root(HWND hwnd);

}  // namespace win32
