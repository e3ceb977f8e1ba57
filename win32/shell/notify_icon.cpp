// Shell_NotifyIconW on the driver's tray.
#include <shellapi.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "shell/notify_icons.h"
#include "user/host_menu.h"
#include "user/layer_driver.h"
#include "user/message_queue.h"
#include "user/shell_hooks.h"
#include "user/stock_icons.h"

namespace win32 {
namespace {

// The list keeps icons in the order they were added. Adding or erasing an entry invalidates
// iterators and references into it, so none may be held across such a call.
std::vector<NotifyIcon>& icons() {
  static std::vector<NotifyIcon> list;
  return list;
}

// Advances on each attempted add, even one the driver refuses, so an id is not handed out again
// and late input for a removed icon matches no entry.
TrayIconId next_driver_id = 1;

// An icon is identified by window and id together, so two windows may use the same id. Gives end()
// when there is no match.
std::vector<NotifyIcon>::iterator find_icon(HWND hwnd, UINT id) {
  return std::find_if(icons().begin(), icons().end(), [&](const NotifyIcon& i) { return i.hwnd == hwnd && i.id == id; });
}

// The host scales what it is given; a picture twice the usual small-icon size stays sharp
// on the trays of common desktops.
int tray_image_size(Driver* driver) {
  // 96 dpi gives 32 pixels and 144 dpi gives 48, before the clamp to the icon size limits.
  int dpi = driver ? driver->dpi() : 96;
  return std::clamp(int(std::lround(32.0 * dpi / 96.0)), min_icon_image_size, max_icon_image_size);
}

// Stops at the first null or after 127 units, so a tip without a terminator is still read within
// bounds.
std::u16string bounded_tip(const WCHAR* tip) {
  size_t n = 0;
  while (n < 127 && tip[n]) ++n;
  return std::u16string(tip, n);
}

// Message, icon and tip change only when their flag is set, so a modify keeps the rest. The
// show-tip state is different: it is taken from every call, and a modify without NIF_SHOWTIP
// clears it.
void apply(NotifyIcon& icon, const NOTIFYICONDATAW& data) {
  if (data.uFlags & NIF_MESSAGE) {
    icon.callback = data.uCallbackMessage;
    icon.has_callback = true;
  }
  if (data.uFlags & NIF_ICON) icon.icon = data.hIcon;
  if (data.uFlags & NIF_TIP) {
    icon.tip = bounded_tip(data.szTip);
    icon.has_tip = true;
  }
  icon.show_tip = (data.uFlags & NIF_SHOWTIP) != 0;
}

// From version 4 on a tip appears only if the last add or modify carried NIF_SHOWTIP; older
// versions show any tip they set.
std::u16string tip_to_show(const NotifyIcon& icon) {
  if (!icon.has_tip) return {};
  if (icon.version >= NOTIFYICON_VERSION_4 && !icon.show_tip) return {};
  return icon.tip;
}

// Also records the rendered size in the icon, 0 when there is no picture; the driver then gets an
// empty image.
IconImage image_of(NotifyIcon& icon, Driver* driver) {
  int size = tray_image_size(driver);
  std::optional<IconImage> image = icon_image(icon.icon, size);
  icon.image_size = image ? image->size : 0;
  return image ? *image : IconImage{};
}

// Version 4 packs the anchor into wParam and the event with the id into lParam: WM_LBUTTONUP
// (0x0202) for id 5 gives 0x00050202. Older versions get the id in wParam and the bare event in
// lParam.
void post_callback(const NotifyIcon& icon, UINT event, POINT anchor) {
  if (!icon.has_callback) return;
  if (icon.version >= NOTIFYICON_VERSION_4)
    post_at_icon(icon.hwnd, icon.callback, MAKEWPARAM(anchor.x, anchor.y), MAKELPARAM(event, icon.id), anchor);
  else
    post_at_icon(icon.hwnd, icon.callback, icon.id, event, anchor);
}

}  // namespace

const std::vector<NotifyIcon>& notify_icons() { return icons(); }

void forget_notify_icons_of(HWND hwnd) {
  auto& list = icons();
  Driver* driver = peek_layer_driver();
  for (auto it = list.begin(); it != list.end();) {
    if (it->hwnd != hwnd) {
      ++it;
      continue;
    }
    if (driver) driver->tray_remove(it->driver_id);
    it = list.erase(it);
  }
}

void remove_all_notify_icons() {
  Driver* driver = peek_layer_driver();
  if (driver)
    for (const NotifyIcon& icon : icons()) driver->tray_remove(icon.driver_id);
  icons().clear();
}

void deliver_tray_input(TrayIconId id, TrayInput event, POINT anchor) {
  auto it = std::find_if(icons().begin(), icons().end(), [&](const NotifyIcon& i) { return i.driver_id == id; });
  if (it == icons().end()) {
    // A menu request is ended even for an unknown icon, as no program will answer it; other input
    // is dropped.
    if (event == TrayInput::menu_request)
      if (Driver* driver = peek_layer_driver()) driver->tray_menu_end(id);
    return;
  }
  // A copy, so nothing below depends on the list entry staying in place.
  NotifyIcon icon = *it;
  bool v4 = icon.version >= NOTIFYICON_VERSION_4;
  switch (event) {
    case TrayInput::left_down: post_callback(icon, WM_LBUTTONDOWN, anchor); break;
    case TrayInput::left_up:
      post_callback(icon, WM_LBUTTONUP, anchor);
      if (v4) post_callback(icon, NIN_SELECT, anchor);
      break;
    case TrayInput::left_double: post_callback(icon, WM_LBUTTONDBLCLK, anchor); break;
    case TrayInput::right_down: post_callback(icon, WM_RBUTTONDOWN, anchor); break;
    case TrayInput::right_up:
      post_callback(icon, WM_RBUTTONUP, anchor);
      if (v4) post_callback(icon, WM_CONTEXTMENU, anchor);
      break;
    // Programs below version 4 get the right-button release in place of WM_CONTEXTMENU.
    case TrayInput::context_menu: post_callback(icon, v4 ? UINT(WM_CONTEXTMENU) : UINT(WM_RBUTTONUP), anchor); break;
    case TrayInput::select:
      if (icon.version >= NOTIFYICON_VERSION) post_callback(icon, NIN_KEYSELECT, anchor);
      break;
    case TrayInput::hover: post_callback(icon, WM_MOUSEMOVE, anchor); break;
    case TrayInput::menu_request:
      // What a right click would send, once: the program answers it with its menu.
      if (icon.has_callback)
        post_host_menu_request(icon.hwnd, icon.callback,
                               v4 ? MAKEWPARAM(anchor.x, anchor.y) : WPARAM(icon.id),
                               v4 ? MAKELPARAM(WM_CONTEXTMENU, icon.id) : LPARAM(WM_RBUTTONUP), id);
      else if (Driver* driver = peek_layer_driver())
        driver->tray_menu_end(id);
      break;
  }
}

}  // namespace win32

using namespace win32;

BOOL WINAPI Shell_NotifyIconW(DWORD dwMessage, NOTIFYICONDATAW* lpData) {
  // The oldest record layout ends after a 64-unit tooltip; anything shorter is not one.
  constexpr DWORD smallest_record = offsetof(NOTIFYICONDATAW, szTip) + 64 * sizeof(WCHAR);
  // The upper bound also keeps the copy below from overrunning `data`.
  if (!lpData || lpData->cbSize < smallest_record || lpData->cbSize > sizeof(NOTIFYICONDATAW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // From the first call on, the window layer hands this file its icons' input and tells it
  // of destroyed windows and of a reset of the whole layer.
  shell_hooks() = ShellHooks{deliver_tray_input, forget_notify_icons_of, remove_all_notify_icons};
  if (!IsWindow(lpData->hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Only the members the record's size covers are read.
  NOTIFYICONDATAW data{};
  std::memcpy(&data, lpData, lpData->cbSize);
  // In the oldest layout the tip ends at 64 units, so it is cut to 63 and a terminator.
  if (lpData->cbSize < offsetof(NOTIFYICONDATAW, dwState)) data.szTip[63] = 0;
  auto it = find_icon(data.hWnd, data.uID);
  switch (dwMessage) {
    case NIM_ADD: {
      if (it != icons().end()) return FALSE;
      Driver* driver = layer_driver();
      if (!driver) return FALSE;
      NotifyIcon icon;
      icon.hwnd = data.hWnd;
      icon.id = data.uID;
      apply(icon, data);
      icon.driver_id = next_driver_id++;
      icon.shown_tip = tip_to_show(icon);
      // The icon joins the list only once the driver accepts it, so a refused add leaves no entry
      // behind.
      if (!driver->tray_add(icon.driver_id, image_of(icon, driver), icon.shown_tip)) return FALSE;
      icons().push_back(icon);
      return TRUE;
    }
    case NIM_MODIFY: {
      if (it == icons().end()) return FALSE;
      apply(*it, data);
      it->shown_tip = tip_to_show(*it);
      if (Driver* driver = layer_driver()) driver->tray_update(it->driver_id, image_of(*it, driver), it->shown_tip);
      return TRUE;
    }
    case NIM_DELETE: {
      if (it == icons().end()) return FALSE;
      if (Driver* driver = peek_layer_driver()) driver->tray_remove(it->driver_id);
      icons().erase(it);
      return TRUE;
    }
    case NIM_SETVERSION: {
      if (it == icons().end()) return FALSE;
      // A record too short to hold uVersion would otherwise read as a request for version 0,
      // because `data` starts zeroed.
      if (lpData->cbSize < offsetof(NOTIFYICONDATAW, szInfoTitle)) return FALSE;
      UINT version = data.uVersion;
      if (version != 0 && version != NOTIFYICON_VERSION && version != NOTIFYICON_VERSION_4) return FALSE;
      it->version = version;
      std::u16string shown = tip_to_show(*it);
      // Changing version can hide or reveal the tip: going from 0 to 4 without NIF_SHOWTIP empties
      // it. The driver is called only when the visible text differs.
      if (shown != it->shown_tip) {
        it->shown_tip = shown;
        if (Driver* driver = layer_driver()) driver->tray_update(it->driver_id, image_of(*it, driver), it->shown_tip);
      }
      return TRUE;
    }
    case NIM_SETFOCUS: return it != icons().end() ? TRUE : FALSE;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
}
