// The testing interface of win32/testing/user_testing.h for notification icons on the
// headless driver: a tray host's input to an icon, and what the host shows of icons and
// of the menus it draws, read from the driver rather than from the shell's own list, so
// that an icon the shell forgot to take away still shows.
#include <windows.h>

#include "shell/notify_icons.h"
#include "testing/user_testing.h"
#include "user/user_testing_headless.h"

namespace win32::testing {
namespace {

void queue_tray(HWND hwnd, UINT id, std::initializer_list<TrayInput> events, POINT anchor) {
  HeadlessDriver* d = headless();
  if (!d) return;
  for (TrayInput event : events) {
    d->inject([d, hwnd, id, event, anchor](InputSink& sink) {
      for (const NotifyIcon& icon : notify_icons())
        if (icon.hwnd == hwnd && icon.id == id) {
          sink.input_tray(icon.driver_id, event, ScreenPoint{anchor.x, anchor.y}, d->now_ms());
          return;
        }
    });
  }
}

}  // namespace

void tray_right_click(HWND hwnd, UINT id, POINT anchor) {
  queue_tray(hwnd, id, {TrayInput::right_down, TrayInput::right_up}, anchor);
}
void tray_left_click(HWND hwnd, UINT id, POINT anchor) {
  queue_tray(hwnd, id, {TrayInput::left_down, TrayInput::left_up}, anchor);
}
void tray_left_double_click(HWND hwnd, UINT id, POINT anchor) {
  queue_tray(hwnd, id, {TrayInput::left_down, TrayInput::left_up, TrayInput::left_double, TrayInput::left_up},
             anchor);
}
void tray_context_menu_key(HWND hwnd, UINT id, POINT anchor) {
  queue_tray(hwnd, id, {TrayInput::context_menu}, anchor);
}
void tray_key_select(HWND hwnd, UINT id, POINT anchor) { queue_tray(hwnd, id, {TrayInput::select}, anchor); }

void set_tray_host_draws_menus(bool draws) {
  if (HeadlessDriver* d = headless()) d->set_tray_draws_menus(draws);
}

void tray_host_menu_request(HWND hwnd, UINT id) { queue_tray(hwnd, id, {TrayInput::menu_request}, {0, 0}); }

void tray_host_menu_close(HWND hwnd, UINT id, int index) {
  HeadlessDriver* d = headless();
  if (!d) return;
  d->inject([d, hwnd, id, index](InputSink& sink) {
    for (const NotifyIcon& icon : notify_icons())
      if (icon.hwnd == hwnd && icon.id == id && d->tray_menus().count(icon.driver_id)) {
        d->close_tray_menu(icon.driver_id);
        sink.input_tray_menu_done(icon.driver_id, index);
        return;
      }
  });
}

void set_tray_unavailable() {
  if (HeadlessDriver* d = headless()) d->set_tray_available(false);
}

std::optional<std::vector<MenuItemInfo>> tray_host_menu(HWND hwnd, UINT id) {
  HeadlessDriver* d = headless();
  if (!d) return std::nullopt;
  for (const NotifyIcon& icon : notify_icons()) {
    if (icon.hwnd != hwnd || icon.id != id) continue;
    auto it = d->tray_menus().find(icon.driver_id);
    if (it == d->tray_menus().end()) return std::nullopt;
    std::vector<MenuItemInfo> items;
    for (const TrayMenuItem& item : it->second) {
      MenuItemInfo info;
      info.text = item.text;
      info.separator = item.separator;
      info.grayed = !item.enabled;
      info.checked = item.checked;
      items.push_back(info);
    }
    return items;
  }
  return std::nullopt;
}

size_t tray_host_menu_ends() {
  HeadlessDriver* d = headless();
  return d ? d->tray_menu_ends() : 0;
}

std::vector<TrayIconInfo> tray_icons() {
  // What the host holds, not the layer's own list: an icon the layer forgot to take away
  // from the driver is still on the user's screen.
  std::vector<TrayIconInfo> out;
  HeadlessDriver* d = headless();
  if (!d) return out;
  for (const auto& [driver_id, shown] : d->tray_icons()) {
    TrayIconInfo info;
    for (const NotifyIcon& icon : notify_icons()) {
      if (icon.driver_id != driver_id) continue;
      info.hwnd = icon.hwnd;
      info.id = icon.id;
      info.callback_message = icon.has_callback ? icon.callback : 0;
      info.version = icon.version;
    }
    info.tooltip = shown.tooltip;
    info.image_size = shown.image.size;
    out.push_back(info);
  }
  return out;
}

}  // namespace win32::testing
