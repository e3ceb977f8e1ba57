// Implements the hand-over of a popup menu to a tray host that draws it: the requests
// waiting for their callback's dispatch, the one being dispatched, and TrackPopupMenu's
// modal loop while the host shows the menu. Deliberately not: submenus and owner-drawn
// items, which the program's menus do not have.
#include "user/host_menu.h"

#include <algorithm>
#include <vector>

#include "user/layer_driver.h"
#include "user/menu_loop_end.h"
#include "user/message_queue.h"
#include "user/user_state.h"
#include "user/window_proc_call.h"

namespace win32 {
namespace {

// Tags live above every character a key message carries in lPrivate.
constexpr DWORD tag_bit = 0x80000000u;

struct Request {
  DWORD tag = 0;
  HWND hwnd = nullptr;
  UINT message = 0;
  TrayIconId icon = 0;
};

struct Dispatching {
  Request request;
  bool taken = false;
};

enum class Outcome : uint8_t { open, chosen, closed };

struct HostTracker {
  TrayIconId icon = 0;
  std::vector<MenuItem> items;
  Outcome outcome = Outcome::open;
  int chosen = -1;
};

std::vector<Request>& waiting() {
  static std::vector<Request> list;
  return list;
}
std::vector<Dispatching>& dispatching() {
  static std::vector<Dispatching> stack;
  return stack;
}
DWORD next_tag = 1;
HostTracker* tracking = nullptr;

void decline(TrayIconId icon) {
  if (Driver* driver = peek_layer_driver()) driver->tray_menu_end(icon);
}

std::vector<TrayMenuItem> host_items(const std::vector<MenuItem>& items) {
  std::vector<TrayMenuItem> out;
  out.reserve(items.size());
  for (const MenuItem& item : items)
    out.push_back(TrayMenuItem{item.separator() ? std::u16string() : item.text, item.separator(), !item.grayed(),
                               item.checked()});
  return out;
}

}  // namespace

void post_host_menu_request(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, TrayIconId icon) {
  // A host asks again only when it gave up on its last request: the newer one stands.
  std::erase_if(waiting(), [icon](const Request& r) { return r.icon == icon; });
  const DWORD tag = tag_bit | (next_tag++ & ~tag_bit);
  waiting().push_back(Request{tag, hwnd, message, icon});
  post_tagged(hwnd, message, wparam, lparam, tag);
}

HostMenuDispatch::HostMenuDispatch(const MSG& msg) {
  if (!(msg.lPrivate & tag_bit)) return;
  auto& list = waiting();
  auto it = std::find_if(list.begin(), list.end(), [&](const Request& r) {
    return r.tag == msg.lPrivate && r.hwnd == msg.hwnd && r.message == msg.message;
  });
  if (it == list.end()) return;
  dispatching().push_back(Dispatching{*it, false});
  list.erase(it);
  active_ = true;
}

HostMenuDispatch::~HostMenuDispatch() {
  if (!active_ || dispatching().empty()) return;
  const Dispatching done = dispatching().back();
  dispatching().pop_back();
  if (!done.taken) decline(done.request.icon);
}

TrayIconId take_host_menu_request(HWND owner) {
  if (dispatching().empty()) return 0;
  Dispatching& d = dispatching().back();
  if (d.taken || root_of(d.request.hwnd) != root_of(owner)) return 0;
  d.taken = true;
  return d.request.icon;
}

// A menu the host has closed is over, though its loop has yet to return: the message that
// loop fetched last, dispatched still, may be the next request, whose menu must open.
bool host_menu_tracking_active() { return tracking && tracking->outcome == Outcome::open; }

std::optional<BOOL> track_host_menu(TrayIconId icon, const Menu& menu, UINT flags, HWND owner) {
  Driver* driver = layer_driver();
  if (!driver || !driver->tray_menu_begin(icon, host_items(menu.items))) return std::nullopt;

  // The items are the menu as it was handed over: the host's answer never reaches the
  // HMENU, which the program may destroy or change meanwhile.
  HostTracker t;
  t.icon = icon;
  t.items = menu.items;
  HostTracker* outer = tracking;
  tracking = &t;
  send(owner, WM_ENTERMENULOOP, TRUE, 0);

  std::optional<WPARAM> quit;
  while (t.outcome == Outcome::open) {
    if (!peek_window(owner)) break;
    MSG msg;
    Fetch f = fetch_message(&msg, nullptr, 0, 0, true, Wait::once);
    if (f == Fetch::none) continue;
    if (f == Fetch::quit) {
      quit = msg.wParam;
      break;
    }
    if (f != Fetch::message) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }

  tracking = outer;
  if (t.outcome == Outcome::open) decline(icon);
  const bool chosen = t.outcome == Outcome::chosen && t.chosen >= 0 && size_t(t.chosen) < t.items.size() &&
                      !t.items[size_t(t.chosen)].separator() && !t.items[size_t(t.chosen)].grayed();
  std::optional<UINT_PTR> command;
  if (chosen) command = t.items[size_t(t.chosen)].id;
  return end_menu_loop(owner, flags, quit, command);
}

void host_menu_done(TrayIconId icon, int chosen) {
  if (!tracking || tracking->icon != icon || tracking->outcome != Outcome::open) return;
  tracking->outcome = chosen >= 0 ? Outcome::chosen : Outcome::closed;
  tracking->chosen = chosen;
}

void reset_host_menus() {
  waiting().clear();
  dispatching().clear();
  if (tracking) tracking->outcome = Outcome::closed;
}

}  // namespace win32
