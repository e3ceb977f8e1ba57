// Implements a StatusNotifierItem per icon with sd-bus: the item's properties, the host's
// method calls, change signals, registration with the watcher, and following the watcher
// and its hosts as they come and go. Deliberately not: a D-Bus menu (ItemIsMenu is false,
// so the host asks the program for its menu with ContextMenu), attention and overlay icons.
#if W32_HAVE_SDBUS

#include "driver/sni/tray_sni.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "driver/sni/sd_bus_library.h"
#include "driver/sni/tray_text.h"

namespace win32 {
namespace {

// Only an open service calls the library, and a service opens only once it has loaded.
const SdBusLibrary& bus_api() { return *sd_bus_library(); }

}  // namespace

void SniSlotUnref::operator()(sd_bus_slot* slot) const { bus_api().slot_unref(slot); }
void SniBusClose::operator()(sd_bus* bus) const { bus_api().flush_close_unref(bus); }

namespace {

constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char* watcher_path = "/StatusNotifierWatcher";
constexpr const char* watcher_interface = "org.kde.StatusNotifierWatcher";
constexpr const char* item_path = "/StatusNotifierItem";
constexpr const char* item_interface = "org.kde.StatusNotifierItem";
// Calls to the watcher, another program, are given a short time: a hung watcher must not
// keep the icon from falling back to the system tray for the default 25 seconds.
constexpr uint64_t watcher_timeout_us = 2'000'000;

SniService* service_of(void* userdata) { return static_cast<SniService*>(userdata); }

const SniService::Item* current_item(sd_bus* bus, void* userdata) {
  return service_of(userdata)->item_for(bus_api().get_current_message(bus));
}

int no_item(sd_bus_error* error) {
  return bus_api().error_set(error, "org.freedesktop.DBus.Error.UnknownObject", "no such status notifier item");
}

int append_pixmaps(sd_bus_message* reply, const std::vector<SniPixmap>& pixmaps) {
  int r = bus_api().message_open_container(reply, 'a', "(iiay)");
  for (const SniPixmap& p : pixmaps) {
    if (r >= 0) r = bus_api().message_open_container(reply, 'r', "iiay");
    if (r >= 0) r = bus_api().message_append(reply, "ii", p.width, p.height);
    if (r >= 0) r = bus_api().message_append_array(reply, 'y', p.bytes.data(), p.bytes.size());
    if (r >= 0) r = bus_api().message_close_container(reply);
  }
  if (r >= 0) r = bus_api().message_close_container(reply);
  return r;
}

bool same_pixmaps(const std::vector<SniPixmap>& a, const std::vector<SniPixmap>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].width != b[i].width || a[i].height != b[i].height || a[i].bytes != b[i].bytes) return false;
  return true;
}

std::string title_of(const SniService::Item& item) {
  return item.tooltip.empty() ? tray_program_class() : utf8_of(item.tooltip);
}

int get_string(sd_bus* bus, const char*, const char*, const char* property, sd_bus_message* reply, void* userdata,
               sd_bus_error* error) {
  const SniService::Item* item = current_item(bus, userdata);
  if (!item) return no_item(error);
  std::string value;
  if (!std::strcmp(property, "Category")) value = "ApplicationStatus";
  else if (!std::strcmp(property, "Id")) value = tray_program_name();
  else if (!std::strcmp(property, "Title")) value = title_of(*item);
  else if (!std::strcmp(property, "Status")) value = "Active";
  return bus_api().message_append(reply, "s", value.c_str());
}

int get_empty_pixmaps(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return append_pixmaps(reply, {});
}

int get_icon_pixmap(sd_bus* bus, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                    sd_bus_error* error) {
  const SniService::Item* item = current_item(bus, userdata);
  if (!item) return no_item(error);
  return append_pixmaps(reply, item->pixmaps);
}

int get_tooltip(sd_bus* bus, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                sd_bus_error* error) {
  const SniService::Item* item = current_item(bus, userdata);
  if (!item) return no_item(error);
  int r = bus_api().message_open_container(reply, 'r', "sa(iiay)ss");
  if (r >= 0) r = bus_api().message_append(reply, "s", "");
  if (r >= 0) r = append_pixmaps(reply, {});
  if (r >= 0) r = bus_api().message_append(reply, "ss", title_of(*item).c_str(), "");
  if (r >= 0) r = bus_api().message_close_container(reply);
  return r;
}

int get_false(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return bus_api().message_append(reply, "b", 0);
}

int get_zero(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return bus_api().message_append(reply, "i", 0);
}

int get_empty_string(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return bus_api().message_append(reply, "s", "");
}

// The host's requests are answered at once and acted on afterwards: the program's answer to
// a menu request is a modal menu, and the host must not wait for it to close.
int point_method(sd_bus_message* m, void* userdata, sd_bus_error* error, TrayInput input) {
  int32_t x = 0;
  int32_t y = 0;
  int r = bus_api().message_read(m, "ii", &x, &y);
  if (r < 0) return r;
  const SniService::Item* item = service_of(userdata)->item_for(m);
  if (!item) return no_item(error);
  const TrayIconId id = item->id;
  r = bus_api().reply_method_return(m, "");
  service_of(userdata)->signals().tray_input(id, input, ScreenPoint{x, y}, 0);
  return r;
}

int method_context_menu(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  return point_method(m, userdata, error, TrayInput::context_menu);
}

// Hosts have no double click: activating the item is what a double click on the
// platform's icon does.
int method_activate(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  return point_method(m, userdata, error, TrayInput::left_double);
}

int method_ignored(sd_bus_message* m, void*, sd_bus_error*) { return bus_api().reply_method_return(m, ""); }

// The first entry names the library's vtable layout, known only once the library is loaded.
sd_bus_vtable item_vtable[] = {
    {},
    SD_BUS_PROPERTY("Category", "s", get_string, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Id", "s", get_string, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Title", "s", get_string, 0, SD_BUS_VTABLE_PROPERTY_EMITS_INVALIDATION),
    SD_BUS_PROPERTY("Status", "s", get_string, 0, SD_BUS_VTABLE_PROPERTY_EMITS_INVALIDATION),
    SD_BUS_PROPERTY("WindowId", "i", get_zero, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconName", "s", get_empty_string, 0, SD_BUS_VTABLE_PROPERTY_EMITS_INVALIDATION),
    SD_BUS_PROPERTY("IconPixmap", "a(iiay)", get_icon_pixmap, 0, SD_BUS_VTABLE_PROPERTY_EMITS_INVALIDATION),
    SD_BUS_PROPERTY("OverlayIconName", "s", get_empty_string, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("OverlayIconPixmap", "a(iiay)", get_empty_pixmaps, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("AttentionIconName", "s", get_empty_string, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("AttentionIconPixmap", "a(iiay)", get_empty_pixmaps, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("AttentionMovieName", "s", get_empty_string, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", get_tooltip, 0, SD_BUS_VTABLE_PROPERTY_EMITS_INVALIDATION),
    SD_BUS_PROPERTY("ItemIsMenu", "b", get_false, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("ContextMenu", "ii", "", method_context_menu, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Activate", "ii", "", method_activate, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SecondaryActivate", "ii", "", method_ignored, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Scroll", "is", "", method_ignored, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("NewTitle", "", 0),
    SD_BUS_SIGNAL("NewIcon", "", 0),
    SD_BUS_SIGNAL("NewAttentionIcon", "", 0),
    SD_BUS_SIGNAL("NewOverlayIcon", "", 0),
    SD_BUS_SIGNAL("NewToolTip", "", 0),
    SD_BUS_SIGNAL("NewStatus", "s", 0),
    SD_BUS_VTABLE_END,
};

int on_watcher_owner(sd_bus_message* m, void* userdata, sd_bus_error*) {
  const char* name = nullptr;
  const char* old_owner = nullptr;
  const char* new_owner = nullptr;
  if (bus_api().message_read(m, "sss", &name, &old_owner, &new_owner) < 0) return 0;
  service_of(userdata)->watcher_owner_changed(new_owner && *new_owner);
  return 0;
}

int on_hosts_changed(sd_bus_message*, void* userdata, sd_bus_error*) {
  service_of(userdata)->query_host();
  return 0;
}

int on_disconnected(sd_bus_message*, void* userdata, sd_bus_error*) {
  service_of(userdata)->note_disconnected();
  return 0;
}

bool read_host_answer(sd_bus_message* reply) {
  int registered = 0;
  if (bus_api().message_is_method_error(reply, nullptr)) return false;
  if (bus_api().message_read(reply, "v", "b", &registered) < 0) return false;
  return registered != 0;
}

int on_host_answer(sd_bus_message* reply, void* userdata, sd_bus_error*) {
  service_of(userdata)->host_answer(read_host_answer(reply));
  return 0;
}

int on_register_answer(sd_bus_message* reply, void*, sd_bus_error*) {
  if (const sd_bus_error* e = bus_api().message_get_error(reply))
    std::fprintf(stderr, "vistrel: the status notifier watcher refused the icon: %s\n",
                 e->message ? e->message : e->name);
  return 0;
}

// A property read of the watcher that never starts one through bus activation: a program
// showing an icon has no business launching a desktop component.
int host_query_message(sd_bus* bus, sd_bus_message** out) {
  int r = bus_api().message_new_method_call(bus, out, watcher_name, watcher_path, "org.freedesktop.DBus.Properties",
                                         "Get");
  if (r >= 0) r = bus_api().message_set_auto_start(*out, 0);
  if (r >= 0) r = bus_api().message_append(*out, "ss", watcher_interface, "IsStatusNotifierHostRegistered");
  return r;
}

}  // namespace

std::unique_ptr<SniService> SniService::open(TraySignals& signals) {
  if (!user_bus_may_exist() || !sd_bus_library()) return nullptr;
  sd_bus_vtable& start = item_vtable[0];
  start.type = _SD_BUS_VTABLE_START;
  start.flags = 0;
  start.x.start.element_size = sizeof(sd_bus_vtable);
  start.x.start.features = _SD_BUS_VTABLE_PARAM_NAMES;
  start.x.start.vtable_format_reference = sd_bus_library()->vtable_format;
  sd_bus* raw = nullptr;
  if (bus_api().open_user(&raw) < 0) return nullptr;
  SniBus bus(raw);
  std::unique_ptr<SniService> service(new SniService(std::move(bus), signals));
  if (!service->setup()) return nullptr;
  return service;
}

SniService::SniService(SniBus bus, TraySignals& signals) : signals_(signals), bus_(std::move(bus)) {}

SniService::~SniService() {
  if (!bus_) return;
  for (auto& [id, item] : items_) bus_api().release_name(bus_.get(), item.bus_name.c_str());
  items_.clear();
  object_slot_.reset();
  query_slot_.reset();
  match_slots_.clear();
}

bool SniService::setup() {
  const std::string owner_match = std::string("type='signal',sender='org.freedesktop.DBus',") +
                                  "path='/org/freedesktop/DBus',interface='org.freedesktop.DBus'," +
                                  "member='NameOwnerChanged',arg0='" + watcher_name + "'";
  const std::string hosts_match = std::string("type='signal',interface='") + watcher_interface + "',path='" +
                                  watcher_path + "',member='StatusNotifierHostRegistered'";
  const std::string hosts_gone_match = std::string("type='signal',interface='") + watcher_interface + "',path='" +
                                       watcher_path + "',member='StatusNotifierHostUnregistered'";
  struct Match {
    const std::string& rule;
    sd_bus_message_handler_t handler;
  };
  const Match matches[] = {
      {owner_match, on_watcher_owner}, {hosts_match, on_hosts_changed}, {hosts_gone_match, on_hosts_changed}};
  for (const Match& m : matches) {
    sd_bus_slot* slot = nullptr;
    if (bus_api().add_match(bus_.get(), &slot, m.rule.c_str(), m.handler, this) < 0) return false;
    match_slots_.emplace_back(slot);
  }
  sd_bus_slot* slot = nullptr;
  if (bus_api().match_signal(bus_.get(), &slot, "org.freedesktop.DBus.Local", "/org/freedesktop/DBus/Local",
                          "org.freedesktop.DBus.Local", "Disconnected", on_disconnected, this) >= 0)
    match_slots_.emplace_back(slot);

  // The first answer is awaited here, so that the first icon goes straight to the right host
  // instead of docking in the system tray and moving a moment later.
  sd_bus_message* query = nullptr;
  if (host_query_message(bus_.get(), &query) >= 0) {
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    if (bus_api().call(bus_.get(), query, watcher_timeout_us, &error, &reply) >= 0) available_ = read_host_answer(reply);
    bus_api().error_free(&error);
    bus_api().message_unref(reply);
  }
  bus_api().message_unref(query);
  bus_api().flush(bus_.get());
  return true;
}

const SniService::Item* SniService::item_for(sd_bus_message* message) const {
  if (items_.empty()) return nullptr;
  // All items share one connection and one object path; the name the host called tells
  // them apart. A call to the unique name goes to the first item.
  const char* destination = message ? bus_api().message_get_destination(message) : nullptr;
  if (destination)
    for (const auto& [id, item] : items_)
      if (item.bus_name == destination) return &item;
  return &items_.begin()->second;
}

void SniService::set_available(bool available) {
  if (available == available_) return;
  available_ = available;
  signals_.tray_host_changed();
}

void SniService::watcher_owner_changed(bool present) {
  if (!present) {
    query_slot_.reset();
    set_available(false);
    return;
  }
  // A new watcher knows nothing of the items the old one had.
  query_host();
  if (available_)
    for (const auto& [id, item] : items_) register_item(item);
}

void SniService::query_host() {
  if (!bus_) return;
  sd_bus_message* query = nullptr;
  sd_bus_slot* slot = nullptr;
  if (host_query_message(bus_.get(), &query) >= 0 &&
      bus_api().call_async(bus_.get(), &slot, query, on_host_answer, this, watcher_timeout_us) >= 0)
    query_slot_.reset(slot);  // A later question makes the answer to an earlier one moot.
  bus_api().message_unref(query);
}

void SniService::host_answer(bool registered) {
  query_slot_.reset();
  set_available(registered);
}

void SniService::lost_bus() {
  if (!bus_) return;
  std::fprintf(stderr, "vistrel: the session bus went away; status notifier icons are no longer shown\n");
  items_.clear();
  object_slot_.reset();
  query_slot_.reset();
  match_slots_.clear();
  bus_.reset();
  set_available(false);
}

void SniService::register_item(const Item& item) {
  bus_api().call_method_async(bus_.get(), nullptr, watcher_name, watcher_path, watcher_interface,
                           "RegisterStatusNotifierItem", on_register_answer, nullptr, "s", item.bus_name.c_str());
  bus_api().flush(bus_.get());
}

void SniService::show(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) {
  if (!bus_) return;
  auto it = items_.find(icon);
  if (it != items_.end()) {
    std::vector<SniPixmap> pixmaps = sni_pixmaps(image);
    const bool icon_changed = !same_pixmaps(pixmaps, it->second.pixmaps);
    const bool tip_changed = it->second.tooltip != tooltip;
    it->second.pixmaps = std::move(pixmaps);
    it->second.tooltip = tooltip;
    if (icon_changed) bus_api().emit_signal(bus_.get(), item_path, item_interface, "NewIcon", "");
    if (tip_changed) {
      bus_api().emit_signal(bus_.get(), item_path, item_interface, "NewTitle", "");
      bus_api().emit_signal(bus_.get(), item_path, item_interface, "NewToolTip", "");
    }
    bus_api().flush(bus_.get());
    return;
  }
  if (!object_slot_) {
    sd_bus_slot* slot = nullptr;
    const int r = bus_api().add_object_vtable(bus_.get(), &slot, item_path, item_interface, item_vtable, this);
    if (r < 0) {
      std::fprintf(stderr, "vistrel: cannot export the status notifier item: %s\n", std::strerror(-r));
      return;
    }
    object_slot_.reset(slot);
  }
  Item item;
  item.id = icon;
  item.bus_name = std::string("org.kde.StatusNotifierItem-") + std::to_string(getpid()) + "-" +
                  std::to_string(next_number_++);
  item.tooltip = tooltip;
  item.pixmaps = sni_pixmaps(image);
  const int r = bus_api().request_name(bus_.get(), item.bus_name.c_str(), 0);
  if (r < 0) {
    std::fprintf(stderr, "vistrel: cannot own the bus name %s: %s\n", item.bus_name.c_str(), std::strerror(-r));
    if (items_.empty()) object_slot_.reset();
    return;
  }
  const Item& stored = items_[icon] = std::move(item);
  register_item(stored);
}

void SniService::hide(TrayIconId icon) {
  auto it = items_.find(icon);
  if (it == items_.end() || !bus_) return;
  // The watcher drops an item when its name loses its owner; releasing the name is the
  // withdrawal, and its answer arriving means the bus has done it.
  bus_api().release_name(bus_.get(), it->second.bus_name.c_str());
  items_.erase(it);
  if (items_.empty()) object_slot_.reset();
  bus_api().flush(bus_.get());
}

int SniService::fd() const { return bus_ ? bus_api().get_fd(bus_.get()) : -1; }

int SniService::next_timeout_ms() const {
  if (!bus_) return -1;
  uint64_t deadline = 0;
  if (bus_api().get_timeout(bus_.get(), &deadline) <= 0 || deadline == UINT64_MAX) return -1;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t now_us = static_cast<uint64_t>(now.tv_sec) * 1'000'000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
  if (deadline <= now_us) return 0;
  // Rounded up: waking before the deadline would find nothing to do and spin.
  const uint64_t ms = (deadline - now_us + 999) / 1000;
  return ms > 60'000 ? 60'000 : static_cast<int>(ms);
}

void SniService::process() {
  while (bus_) {
    const int r = bus_api().process(bus_.get(), nullptr);
    // The bus is closed only out here: sd-bus must not lose its connection from inside
    // its own dispatch.
    if (r < 0 || disconnected_) {
      lost_bus();
      return;
    }
    if (r == 0) break;
  }
  if (bus_) bus_api().flush(bus_.get());
}

}  // namespace win32

#endif
