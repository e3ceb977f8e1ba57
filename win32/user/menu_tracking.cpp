// TrackPopupMenu: a popup surface drawn by the layer and a modal loop of its own. While
// the menu is open every pointer and key event belongs to it; everything else in the queue
// (paints, posted messages, other windows' work) is still dispatched, so the owner and
// other windows keep running.
#include "user/menu_tracking.h"

#include <windows.h>

#include <algorithm>
#include <memory>

#include "gdi/process_dpi.h"
#include "testing/user_testing.h"
#include "user/host_menu.h"
#include "user/layer_driver.h"
#include "user/menu_drawing.h"
#include "user/menu_loop_end.h"
#include "user/message_queue.h"
#include "user/popup_menu.h"
#include "user/user_state.h"
#include "user/window_proc_call.h"

namespace win32 {
namespace {

enum class Outcome : uint8_t { open, chosen, cancelled };

struct Tracker {
  HMENU menu = nullptr;
  HWND owner = nullptr;
  UINT flags = 0;
  std::vector<MenuItem> items;
  MenuLayout layout;
  int dpi = 96;
  RECT frame{};  // screen
  SurfaceId surface = 0;
  int hot = -1;
  bool dirty = true;
  Outcome outcome = Outcome::open;
  UINT_PTR chosen = 0;
  CairoSurfacePtr image;
};

Tracker* current = nullptr;

int item_at(const Tracker& t, ScreenPoint p) {
  int x = p.x - t.frame.left, y = p.y - t.frame.top;
  for (size_t i = 0; i < t.layout.items.size(); ++i) {
    const RECT& r = t.layout.items[i];
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return t.items[i].separator() ? -1 : int(i);
  }
  return -1;
}

bool inside(const Tracker& t, ScreenPoint p) {
  return p.x >= t.frame.left && p.x < t.frame.right && p.y >= t.frame.top && p.y < t.frame.bottom;
}

void set_hot(Tracker& t, int hot) {
  if (t.hot == hot) return;
  t.hot = hot;
  t.dirty = true;
}

void choose(Tracker& t, int index) {
  if (index < 0 || size_t(index) >= t.items.size()) return;
  const MenuItem& item = t.items[size_t(index)];
  if (item.separator() || item.grayed()) return;
  t.outcome = Outcome::chosen;
  t.chosen = item.id;
}

void step_hot(Tracker& t, int direction) {
  int n = int(t.items.size());
  if (n == 0) return;
  int i = t.hot;
  for (int k = 0; k < n; ++k) {
    i = (i < 0) ? (direction > 0 ? 0 : n - 1) : (i + direction + n) % n;
    if (!t.items[size_t(i)].separator()) {
      set_hot(t, i);
      return;
    }
  }
}

void redraw(Tracker& t) {
  if (!t.dirty || !t.surface) return;
  t.dirty = false;
  Driver* driver = layer_driver();
  if (!driver) return;
  cairo_t* cr = cairo_create(t.image.get());
  draw_menu(cr, t.items, t.layout, t.hot, t.dpi);
  cairo_destroy(cr);
  cairo_surface_flush(t.image.get());
  PixelView view;
  view.data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(t.image.get()));
  view.width = cairo_image_surface_get_width(t.image.get());
  view.height = cairo_image_surface_get_height(t.image.get());
  view.stride = cairo_image_surface_get_stride(t.image.get());
  driver->present(t.surface, view, ScreenRect{0, 0, view.width, view.height});
}

// One axis of the placement: the menu's near edge for an alignment (`side` -1 puts the
// menu after the point, 1 before it, 0 centred on it). A menu that would leave the screen
// goes to the other side of the point, as the platform's menus do, and what still does
// not fit is pushed back inside, the start edge winning on a screen too small for it.
int place_axis(int point, int size, int side, int low, int high) {
  int start = side < 0 ? point : side > 0 ? point - size : point - size / 2;
  if (side < 0 && start + size > high) start = point - size;
  if (side > 0 && start < low) start = point;
  return std::max(low, std::min(start, high - size));
}

RECT place(const MenuLayout& layout, UINT flags, int x, int y, const ScreenRect& screen) {
  int across = (flags & TPM_RIGHTALIGN) ? 1 : (flags & TPM_CENTERALIGN) ? 0 : -1;
  int down = (flags & TPM_BOTTOMALIGN) ? 1 : (flags & TPM_VCENTERALIGN) ? 0 : -1;
  int left = place_axis(x, layout.width, across, screen.left, screen.right);
  int top = place_axis(y, layout.height, down, screen.top, screen.bottom);
  return RECT{left, top, left + layout.width, top + layout.height};
}

}  // namespace

bool menu_tracking_active() { return current && current->outcome == Outcome::open; }

void menu_input_button(ScreenPoint screen, MouseButton button, bool pressed) {
  Tracker& t = *current;
  if (pressed) {
    // A press outside closes the menu; the press itself goes nowhere.
    if (!inside(t, screen)) t.outcome = Outcome::cancelled;
    return;
  }
  if (!inside(t, screen)) return;
  bool accepted = button == MouseButton::left || (button == MouseButton::right && (t.flags & TPM_RIGHTBUTTON));
  if (accepted) choose(t, item_at(t, screen));
}

void menu_input_motion(ScreenPoint screen) {
  Tracker& t = *current;
  set_hot(t, inside(t, screen) ? item_at(t, screen) : -1);
}

void menu_input_key(Key key, bool pressed) {
  Tracker& t = *current;
  if (!pressed) return;
  switch (key) {
    case Key::up: step_hot(t, -1); break;
    case Key::down: step_hot(t, +1); break;
    case Key::enter: choose(t, t.hot); break;
    case Key::escape: t.outcome = Outcome::cancelled; break;
    default: break;
  }
}

void menu_input_grab_lost() { current->outcome = Outcome::cancelled; }

void cancel_menu_tracking() {
  if (current) current->outcome = Outcome::cancelled;
}

namespace testing {

std::optional<PopupMenuInfo> shown_popup_menu() {
  if (!menu_tracking_active()) return std::nullopt;
  const Tracker& t = *current;
  PopupMenuInfo info;
  info.menu = t.menu;
  info.owner = t.owner;
  info.frame = t.frame;
  info.hot = t.hot;
  for (size_t i = 0; i < t.items.size(); ++i) {
    const MenuItem& item = t.items[i];
    const RECT& r = t.layout.items[i];
    MenuItemInfo m;
    m.text = item.text;
    m.id = UINT(item.id);
    m.separator = item.separator();
    m.grayed = item.grayed();
    m.checked = item.checked();
    m.screen = RECT{r.left + t.frame.left, r.top + t.frame.top, r.right + t.frame.left, r.bottom + t.frame.top};
    info.items.push_back(m);
  }
  return info;
}

}  // namespace testing
}  // namespace win32

using namespace win32;

BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
  Menu* menu = find_menu(hMenu);
  if (!menu) return FALSE;
  if (!find_window(hWnd)) return FALSE;
  if (current || host_menu_tracking_active()) {
    SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
    return FALSE;
  }
  if (menu->items.empty()) return FALSE;
  // A menu the program shows because a tray host asked for it goes to that host.
  if (TrayIconId icon = take_host_menu_request(hWnd))
    if (std::optional<BOOL> result = track_host_menu(icon, *menu, uFlags, hWnd)) return *result;
  Driver* driver = layer_driver();
  if (!driver) {
    SetLastError(ERROR_NO_SYSTEM_RESOURCES);
    return FALSE;
  }

  Tracker t;
  t.menu = hMenu;
  t.owner = hWnd;
  t.flags = uFlags;
  t.items = menu->items;
  t.dpi = effective_dpi();
  t.layout = layout_menu(t.items, t.dpi);
  t.frame = place(t.layout, uFlags, x, y, driver->monitor_at(ScreenPoint{x, y}));
  t.image.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, t.layout.width, t.layout.height));

  SurfaceParams params;
  params.kind = SurfaceKind::popup_menu;
  if (Window* owner = peek_window(root_of(hWnd))) params.owner = owner->surface;
  params.frame = ScreenRect{t.frame.left, t.frame.top, t.frame.right, t.frame.bottom};
  params.client = params.frame;
  t.surface = driver->create_surface(params);
  if (!t.surface) {
    SetLastError(ERROR_NO_SYSTEM_RESOURCES);
    return FALSE;
  }
  current = &t;
  send(hWnd, WM_ENTERMENULOOP, TRUE, 0);
  redraw(t);
  driver->show(t.surface, ShowState::normal, false);

  std::optional<WPARAM> quit;
  while (t.outcome == Outcome::open) {
    if (!peek_window(hWnd)) {
      t.outcome = Outcome::cancelled;
      break;
    }
    redraw(t);
    MSG msg;
    Fetch f = fetch_message(&msg, nullptr, 0, 0, true, Wait::once);
    if (f == Fetch::none) continue;
    if (f == Fetch::quit) {
      // The menu closes and the quit stays for the program's own loop.
      quit = msg.wParam;
      t.outcome = Outcome::cancelled;
      break;
    }
    if (f != Fetch::message) {
      t.outcome = Outcome::cancelled;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }

  current = nullptr;
  if (Driver* d = peek_layer_driver()) d->destroy_surface(t.surface);
  std::optional<UINT_PTR> command;
  if (t.outcome == Outcome::chosen) command = t.chosen;
  return end_menu_loop(hWnd, uFlags, quit, command);
}
