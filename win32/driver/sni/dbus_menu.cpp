// Implements com.canonical.dbusmenu for one icon: the layout and properties from the last
// menu the program showed, and the timing that makes the first right click right on every
// host. Hosts ask in different ways: some read the layout when the item appears and only
// again after LayoutUpdated, some call AboutToShow or send "opened" as the menu opens, and
// some say nothing until an item is clicked. So:
// - a layout asked for before the program ever showed its menu, and AboutToShow(0) as the
//   host opens it, ask the program for its menu as it is now (a capture: the menu is handed
//   over and closed at once), and the answer waits for it;
// - "opened" asks for the menu too, and the program's TrackPopupMenu stays open until the
//   host sends "clicked" or "closed". AboutToShow alone does not keep it open: a host that
//   sends only that never says when its menu closed without a choice;
// - a "clicked" while no menu is open asks for the menu and chooses the item in it at once.
// Deliberately not: submenus, icons and shortcuts on items.
#if W32_HAVE_SDBUS

#include "driver/sni/dbus_menu.h"

#include <cerrno>
#include <ctime>
#include <string>

#include "driver/sni/dbus_menu_layout.h"
#include "driver/sni/dbus_menu_wire.h"
#include "driver/sni/sd_bus_library.h"

namespace win32 {
namespace {

const SdBusLibrary& bus_api() { return *sd_bus_library(); }

constexpr const char* menu_interface = "com.canonical.dbusmenu";
// How long a host's call waits for the program's menu before it is answered with what
// there is: a program busy elsewhere must not hang the panel.
constexpr uint64_t menu_answer_wait_ms = 1000;

uint64_t now_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1'000'000;
}

DbusMenu* menu_of(void* userdata) { return static_cast<DbusMenu*>(userdata); }

bool same_items(const std::vector<TrayMenuItem>& a, const std::vector<TrayMenuItem>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].text != b[i].text || a[i].separator != b[i].separator || a[i].enabled != b[i].enabled ||
        a[i].checked != b[i].checked)
      return false;
  return true;
}

// sd-bus answers a handler's negative errno with the matching error: InvalidArgs here.
int unknown_id() { return -EINVAL; }

int on_get_layout(sd_bus_message* m, void* userdata, sd_bus_error*) { return menu_of(userdata)->get_layout(m); }
int on_get_group_properties(sd_bus_message* m, void* userdata, sd_bus_error*) {
  return menu_of(userdata)->get_group_properties(m);
}
int on_get_property(sd_bus_message* m, void* userdata, sd_bus_error*) { return menu_of(userdata)->get_property(m); }
int on_event(sd_bus_message* m, void* userdata, sd_bus_error*) { return menu_of(userdata)->event(m); }
int on_event_group(sd_bus_message* m, void* userdata, sd_bus_error*) { return menu_of(userdata)->event_group(m); }
int on_about_to_show(sd_bus_message* m, void* userdata, sd_bus_error*) { return menu_of(userdata)->about_to_show(m); }
int on_about_to_show_group(sd_bus_message* m, void* userdata, sd_bus_error*) {
  return menu_of(userdata)->about_to_show_group(m);
}

int get_version(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return bus_api().message_append(reply, "u", uint32_t(3));
}
int get_text_direction(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                       sd_bus_error*) {
  return bus_api().message_append(reply, "s", "ltr");
}
int get_status(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return bus_api().message_append(reply, "s", "normal");
}
int get_icon_theme_path(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                        sd_bus_error*) {
  int r = bus_api().message_open_container(reply, 'a', "s");
  if (r >= 0) r = bus_api().message_close_container(reply);
  return r;
}

// The first entry is start_vtable's to fill.
sd_bus_vtable menu_vtable[] = {
    {},
    SD_BUS_PROPERTY("Version", "u", get_version, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("TextDirection", "s", get_text_direction, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Status", "s", get_status, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconThemePath", "as", get_icon_theme_path, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("GetLayout", "iias", "u(ia{sv}av)", on_get_layout, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetGroupProperties", "aias", "a(ia{sv})", on_get_group_properties, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetProperty", "is", "v", on_get_property, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Event", "isvu", "", on_event, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("EventGroup", "a(isvu)", "ai", on_event_group, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("AboutToShow", "i", "b", on_about_to_show, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("AboutToShowGroup", "ai", "aiai", on_about_to_show_group, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("ItemsPropertiesUpdated", "a(ia{sv})a(ias)", 0),
    SD_BUS_SIGNAL("LayoutUpdated", "ui", 0),
    SD_BUS_SIGNAL("ItemActivationRequested", "iu", 0),
    SD_BUS_VTABLE_END,
};

}  // namespace

struct DbusMenu::HeldCall {
  enum class Kind : uint8_t { layout, about_to_show };
  sd_bus_message* call = nullptr;  // referenced
  Kind kind = Kind::layout;
  int32_t parent = 0;
  int32_t depth = -1;
  std::vector<std::string> names;
};

DbusMenu::DbusMenu(sd_bus* bus, TrayIconId icon, TraySignals& signals) : bus_(bus), icon_(icon), signals_(signals) {
  start_vtable(menu_vtable[0]);
  if (bus_api().add_object_vtable(bus_, &slot_, path, menu_interface, menu_vtable, this) < 0) slot_ = nullptr;
}

DbusMenu::~DbusMenu() {
  for (HeldCall& held : held_) bus_api().message_unref(held.call);
  if (slot_) bus_api().slot_unref(slot_);
}

int DbusMenu::reply_layout(sd_bus_message* call, int32_t parent, int32_t depth,
                           const std::vector<std::string>& names) {
  sd_bus_message* reply = nullptr;
  int r = bus_api().message_new_method_return(call, &reply);
  if (r >= 0) r = bus_api().message_append(reply, "u", revision_);
  if (r >= 0) r = append_entry(reply, items_, parent, depth, names);
  if (r >= 0) r = bus_api().send(bus_, reply, nullptr);
  bus_api().message_unref(reply);
  return r;
}

int DbusMenu::get_layout(sd_bus_message* call) {
  int32_t parent = 0;
  int32_t depth = -1;
  std::vector<std::string> names;
  int r = bus_api().message_read(call, "ii", &parent, &depth);
  if (r >= 0) r = read_names(call, names);
  if (r < 0) return r;
  if (parent < 0 || size_t(parent) > items_.size()) return unknown_id();
  if (!have_items_ || request_ != Request::none) {
    if (request_ == Request::none) ask(Request::capture);
    held_.push_back(HeldCall{bus_api().message_ref(call), HeldCall::Kind::layout, parent, depth, std::move(names)});
    return 1;
  }
  return reply_layout(call, parent, depth, names);
}

int DbusMenu::get_group_properties(sd_bus_message* call) {
  std::vector<int32_t> ids;
  std::vector<std::string> names;
  int r = bus_api().message_enter_container(call, 'a', "i");
  while (r > 0) {
    int32_t id = 0;
    r = bus_api().message_read(call, "i", &id);
    if (r > 0) ids.push_back(id);
  }
  if (r >= 0) r = bus_api().message_exit_container(call);
  if (r >= 0) r = read_names(call, names);
  if (r < 0) return r;
  sd_bus_message* reply = nullptr;
  r = bus_api().message_new_method_return(call, &reply);
  if (r >= 0) r = bus_api().message_open_container(reply, 'a', "(ia{sv})");
  for (int32_t id : ids) {
    if (id < 0 || size_t(id) > items_.size()) continue;
    if (r >= 0) r = bus_api().message_open_container(reply, 'r', "ia{sv}");
    if (r >= 0) r = bus_api().message_append(reply, "i", id);
    if (r >= 0) r = append_properties(reply, items_, id, names);
    if (r >= 0) r = bus_api().message_close_container(reply);
  }
  if (r >= 0) r = bus_api().message_close_container(reply);
  if (r >= 0) r = bus_api().send(bus_, reply, nullptr);
  bus_api().message_unref(reply);
  return r;
}

int DbusMenu::get_property(sd_bus_message* call) {
  int32_t id = 0;
  const char* name = nullptr;
  int r = bus_api().message_read(call, "is", &id, &name);
  if (r < 0) return r;
  for (const DbusMenuProperty& p : dbus_menu_properties(items_, id)) {
    if (p.name != name) continue;
    sd_bus_message* reply = nullptr;
    r = bus_api().message_new_method_return(call, &reply);
    if (r >= 0) r = append_value(reply, p.value);
    if (r >= 0) r = bus_api().send(bus_, reply, nullptr);
    bus_api().message_unref(reply);
    return r;
  }
  return unknown_id();
}

int DbusMenu::event(sd_bus_message* call) {
  int32_t id = 0;
  const char* name = nullptr;
  uint32_t timestamp = 0;
  int r = bus_api().message_read(call, "is", &id, &name);
  if (r >= 0) r = bus_api().message_skip(call, "v");
  if (r >= 0) r = bus_api().message_read(call, "u", &timestamp);
  if (r < 0) return r;
  const std::string event_name = name;
  r = bus_api().reply_method_return(call, "");
  on_event(id, event_name.c_str());
  return r;
}

int DbusMenu::event_group(sd_bus_message* call) {
  struct Event {
    int32_t id;
    std::string name;
  };
  std::vector<Event> events;
  int r = bus_api().message_enter_container(call, 'a', "(isvu)");
  while (r > 0) {
    r = bus_api().message_enter_container(call, 'r', "isvu");
    if (r <= 0) break;
    int32_t id = 0;
    const char* name = nullptr;
    uint32_t timestamp = 0;
    r = bus_api().message_read(call, "is", &id, &name);
    if (r >= 0) events.push_back(Event{id, name});
    if (r >= 0) r = bus_api().message_skip(call, "v");
    if (r >= 0) r = bus_api().message_read(call, "u", &timestamp);
    if (r >= 0) r = bus_api().message_exit_container(call);
  }
  if (r >= 0) r = bus_api().message_exit_container(call);
  if (r < 0) return r;
  sd_bus_message* reply = nullptr;
  r = bus_api().message_new_method_return(call, &reply);
  if (r >= 0) r = bus_api().message_open_container(reply, 'a', "i");
  if (r >= 0) r = bus_api().message_close_container(reply);
  if (r >= 0) r = bus_api().send(bus_, reply, nullptr);
  bus_api().message_unref(reply);
  for (const Event& e : events) on_event(e.id, e.name.c_str());
  return r;
}

int DbusMenu::about_to_show(sd_bus_message* call) {
  int32_t id = 0;
  int r = bus_api().message_read(call, "i", &id);
  if (r < 0) return r;
  if (id != 0 || tracking_) return bus_api().reply_method_return(call, "b", 0);
  if (request_ == Request::none) ask(Request::capture);
  held_.push_back(HeldCall{bus_api().message_ref(call), HeldCall::Kind::about_to_show, 0, 0, {}});
  return 1;
}

int DbusMenu::about_to_show_group(sd_bus_message* call) {
  bool root = false;
  int r = bus_api().message_enter_container(call, 'a', "i");
  while (r > 0) {
    int32_t id = 0;
    r = bus_api().message_read(call, "i", &id);
    if (r > 0 && id == 0) root = true;
  }
  if (r >= 0) r = bus_api().message_exit_container(call);
  if (r < 0) return r;
  sd_bus_message* reply = nullptr;
  r = bus_api().message_new_method_return(call, &reply);
  for (int i = 0; i < 2; ++i) {
    if (r >= 0) r = bus_api().message_open_container(reply, 'a', "i");
    if (r >= 0) r = bus_api().message_close_container(reply);
  }
  if (r >= 0) r = bus_api().send(bus_, reply, nullptr);
  bus_api().message_unref(reply);
  if (root && !tracking_ && request_ == Request::none) ask(Request::capture);
  return r;
}

void DbusMenu::ask(Request why) {
  request_ = why;
  request_deadline_ms_ = now_ms() + menu_answer_wait_ms;
  signals_.tray_input(icon_, TrayInput::menu_request, ScreenPoint{}, 0);
}

void DbusMenu::on_event(int32_t id, const char* name) {
  const std::string event = name;
  if (event == "clicked") {
    if (dbus_menu_choice(items_, id) < 0) return;
    if (tracking_) {
      finish(dbus_menu_choice(items_, id));
      return;
    }
    // The host showed the menu without a word: the program is asked for it now, and the
    // item is chosen in the menu it shows.
    pending_choice_ = id;
    if (request_ == Request::none) ask(Request::live);
    request_ = Request::live;
  } else if (event == "opened" && id == 0) {
    pending_close_ = false;
    if (!tracking_ && request_ == Request::none) ask(Request::live);
    if (request_ != Request::none) request_ = Request::live;
  } else if (event == "closed" && id == 0) {
    if (tracking_)
      finish(-1);
    else if (request_ != Request::none)
      pending_close_ = true;
  }
}

void DbusMenu::answer_held(bool changed) {
  std::vector<HeldCall> held = std::move(held_);
  held_.clear();
  for (HeldCall& h : held) {
    if (h.kind == HeldCall::Kind::layout) {
      if (h.parent >= 0 && size_t(h.parent) <= items_.size())
        reply_layout(h.call, h.parent, h.depth, h.names);
      else
        bus_api().reply_method_return(h.call, "u", revision_);
    } else {
      bus_api().reply_method_return(h.call, "b", int(changed));
    }
    bus_api().message_unref(h.call);
  }
}

void DbusMenu::begin(const std::vector<TrayMenuItem>& items) {
  const bool changed = !have_items_ || !same_items(items, items_);
  items_ = items;
  have_items_ = true;
  if (changed) {
    ++revision_;
    bus_api().emit_signal(bus_, path, menu_interface, "LayoutUpdated", "ui", revision_, int32_t(0));
  }
  answer_held(changed);
  const Request request = request_;
  request_ = Request::none;
  if (pending_choice_ >= 0) {
    finish(dbus_menu_choice(items_, pending_choice_));
  } else if (request == Request::capture || pending_close_) {
    finish(-1);
  } else {
    tracking_ = true;
  }
  pending_close_ = false;
}

void DbusMenu::finish(int chosen) {
  tracking_ = false;
  pending_choice_ = -1;
  signals_.tray_menu_done(icon_, chosen);
}

void DbusMenu::end() {
  tracking_ = false;
  request_ = Request::none;
  pending_choice_ = -1;
  pending_close_ = false;
  answer_held(false);
}

void DbusMenu::withdraw() {
  if (tracking_) finish(-1);
  end();
}

int DbusMenu::next_timeout_ms() const {
  if (held_.empty()) return -1;
  const uint64_t now = now_ms();
  return request_deadline_ms_ <= now ? 0 : int(request_deadline_ms_ - now);
}

void DbusMenu::process_timers() {
  if (!held_.empty() && now_ms() >= request_deadline_ms_) answer_held(false);
}

}  // namespace win32

#endif
