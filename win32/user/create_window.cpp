// CreateWindowExW: the window record, its driver surface, and the creation messages in
// the platform's order (WM_GETMINMAXINFO for framed windows, WM_NCCREATE, WM_NCCALCSIZE,
// WM_CREATE), then WM_PARENTNOTIFY and, for WS_VISIBLE, the first show.
#include <windows.h>

#include <algorithm>

#include "user/layer_driver.h"
#include "user/painting.h"
#include "user/window_images.h"
#include "user/window_class.h"
#include "user/window_icon.h"
#include "user/window_proc_call.h"
#include "user/window_tree.h"

namespace win32 {
namespace {

bool is_overlapped(DWORD style) { return !(style & (WS_CHILD | WS_POPUP)); }

// Each default-positioned window lands a caption's height further down and right, and the
// sequence starts over before it leaves the screen.
POINT default_position(const ScreenRect& screen) {
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CXFIXEDFRAME);
  int index = user_state().default_position_index++ % 8;
  return POINT{screen.left + step * (index + 1), screen.top + step * (index + 1)};
}

SIZE default_size(const ScreenRect& screen) { return SIZE{screen.width() * 3 / 4, screen.height() * 3 / 4}; }

void send_parent_notify(HWND child, WORD event) {
  Window* c = peek_window(child);
  if (!c || !is_child(*c) || (c->ex_style & WS_EX_NOPARENTNOTIFY)) return;
  UINT_PTR id = c->id;
  HWND hwnd = child;
  // Every ancestor hears of it, up to the first one that asked not to tell its own parent.
  for (;;) {
    Window* w = peek_window(hwnd);
    if (!w || !is_child(*w)) break;
    HWND parent = w->parent;
    if (!peek_window(parent)) break;
    send(parent, WM_PARENTNOTIFY, MAKEWPARAM(event, id), reinterpret_cast<LPARAM>(child));
    Window* p = peek_window(parent);
    if (!p || (p->ex_style & WS_EX_NOPARENTNOTIFY)) break;
    hwnd = parent;
  }
}

void destroy_failed(HWND hwnd, bool send_destroy) {
  if (!peek_window(hwnd)) return;
  if (send_destroy) {
    DestroyWindow(hwnd);
    return;
  }
  send(hwnd, WM_NCDESTROY);
  free_window(hwnd);
}

}  // namespace

}  // namespace win32

using namespace win32;

HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) {
  UserState& state = user_state();
  std::shared_ptr<WindowClass> cls = find_class(lpClassName);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  bool child = (dwStyle & WS_CHILD) != 0;
  HWND parent = nullptr;
  HWND owner = nullptr;
  if (child) {
    if (!hWndParent) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
    if (!find_window(hWndParent)) return nullptr;
    parent = hWndParent;
  } else if (hWndParent) {
    if (!find_window(hWndParent)) return nullptr;
    // An owner is always a top-level window: a child given as owner stands for its root.
    owner = root_of(hWndParent);
  }

  Driver* driver = nullptr;
  ScreenRect screen{0, 0, 0, 0};
  if (!child) {
    driver = layer_driver();
    if (!driver) {
      SetLastError(ERROR_NO_SYSTEM_RESOURCES);
      return nullptr;
    }
    screen = driver->primary_screen();
  }

  DWORD style = dwStyle & ~DWORD(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  // An overlapped window always has a caption and clips its siblings.
  if (is_overlapped(dwStyle)) style |= WS_CAPTION | WS_CLIPSIBLINGS;
  int x = X, y = Y, cx = nWidth, cy = nHeight;
  if (is_overlapped(dwStyle)) {
    if (X == CW_USEDEFAULT) {
      POINT p = default_position(screen);
      x = p.x;
      y = p.y;
    } else if (Y == CW_USEDEFAULT) {
      y = default_position(screen).y;
    }
    if (nWidth == CW_USEDEFAULT) {
      SIZE s = default_size(screen);
      cx = s.cx;
      cy = s.cy;
    }
  } else {
    if (X == CW_USEDEFAULT) x = 0;
    if (Y == CW_USEDEFAULT) y = 0;
    if (nWidth == CW_USEDEFAULT) cx = 0;
    if (nHeight == CW_USEDEFAULT) cy = 0;
  }
  cx = std::max(cx, 0);
  cy = std::max(cy, 0);

  auto record = std::make_unique<Window>();
  Window& w = *record;
  w.cls = cls;
  w.proc = cls->proc;
  w.style = style;
  w.ex_style = dwExStyle;
  w.parent = parent;
  w.owner = owner;
  w.id = child ? reinterpret_cast<UINT_PTR>(hMenu) : 0;
  w.instance = hInstance;
  w.extra.assign(size_t(cls->window_extra), 0);
  w.rect = RECT{x, y, x + cx, y + cy};
  compute_client(w);

  if (!child) {
    SurfaceParams params;
    params.kind = SurfaceKind::top_level;
    params.title = lpWindowName ? lpWindowName : u"";
    params.class_name = cls->name;
    if (Window* o = peek_window(owner)) params.owner = o->surface;
    params.frame = ScreenRect{w.rect.left, w.rect.top, w.rect.right, w.rect.bottom};
    params.client = ScreenRect{w.client.left, w.client.top, w.client.right, w.client.bottom};
    params.minimize_box = (style & WS_MINIMIZEBOX) && (style & WS_SYSMENU);
    params.close_box = (style & WS_SYSMENU) != 0;
    params.resizable = (style & WS_THICKFRAME) != 0;
    w.surface = driver->create_surface(params);
    if (!w.surface) {
      SetLastError(ERROR_NO_SYSTEM_RESOURCES);
      return nullptr;
    }
  }

  HWND hwnd = make_handle<HWND>(state.windows.insert(std::move(record)));
  Window* self = peek_window(hwnd);
  self->hwnd = hwnd;
  ++cls->windows;
  if (child) {
    // A new child goes to the bottom of its siblings' z-order, so the first-created
    // control stays on top.
    peek_window(parent)->children.push_back(hwnd);
  } else {
    state.top_levels.push_back(hwnd);
    // Before the window is first shown, so the frame never appears without it.
    present_window_icon(hwnd);
  }

  CREATESTRUCTW cs{};
  cs.lpCreateParams = lpParam;
  cs.hInstance = hInstance;
  cs.hMenu = hMenu;
  cs.hwndParent = hWndParent;
  cs.cy = cy;
  cs.cx = cx;
  cs.y = y;
  cs.x = x;
  cs.style = LONG(dwStyle);
  cs.lpszName = lpWindowName;
  cs.lpszClass = lpClassName;
  cs.dwExStyle = dwExStyle;

  if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_THICKFRAME)) {
    MINMAXINFO info{};
    info.ptMaxSize = POINT{screen.width(), screen.height()};
    info.ptMaxPosition = POINT{screen.left, screen.top};
    info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXSIZEFRAME) * 2 + 112, GetSystemMetrics(SM_CYCAPTION) + 8};
    info.ptMaxTrackSize = POINT{screen.width() + 16, screen.height() + 16};
    send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    if (!peek_window(hwnd)) return nullptr;
  }

  if (!send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    destroy_failed(hwnd, false);
    return nullptr;
  }
  if (!peek_window(hwnd)) return nullptr;

  RECT proposed = peek_window(hwnd)->rect;
  RECT client = proposed;
  send(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
  self = peek_window(hwnd);
  if (!self) return nullptr;
  if (client.left >= proposed.left && client.top >= proposed.top && client.right <= proposed.right &&
      client.bottom <= proposed.bottom && client.right >= client.left && client.bottom >= client.top)
    self->client = client;
  if (!child) {
    fit_backing_image(*self);
    driver->set_geometry(self->surface, ScreenRect{self->rect.left, self->rect.top, self->rect.right, self->rect.bottom},
                         ScreenRect{self->client.left, self->client.top, self->client.right, self->client.bottom});
  }

  if (send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    destroy_failed(hwnd, true);
    return nullptr;
  }
  if (!peek_window(hwnd)) return nullptr;

  // A window created visible hears its size and place at once; a hidden one hears them
  // when it is first shown.
  if (dwStyle & WS_VISIBLE) {
    report_size_and_move(hwnd);
    if (!peek_window(hwnd)) return nullptr;
  }
  send_parent_notify(hwnd, WM_CREATE);
  if (!peek_window(hwnd)) return nullptr;

  if (dwStyle & WS_VISIBLE) {
    ShowWindow(hwnd, child ? SW_SHOWNA : SW_SHOW);
    if (!peek_window(hwnd)) return nullptr;
  }
  return hwnd;
}
