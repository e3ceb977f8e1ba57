// Implements the StatusNotifierItem service: following the watcher and its hosts as they
// come and go, registering each icon's item again when the watcher drops it, and giving up
// on a host that keeps dropping them so that the icon can go to the system tray instead.
// Deliberately not: the items themselves (SniItem) and their menus (DbusMenu).
#if W32_HAVE_SDBUS

#include "driver/sni/tray_sni.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "driver/sni/sd_bus_library.h"
#include "driver/sni/sni_item.h"

namespace win32 {
namespace {

// Only an open service calls the library, and a service opens only once it has loaded.
const SdBusLibrary& bus_api() { return *sd_bus_library(); }

// A watcher that drops the items this often more is taken not to show them. One desktop's
// watcher drops a correct item now and then; a second try shows it.
constexpr uint32_t registrations_again_limit = 3;

SniService* service_of(void* userdata) { return static_cast<SniService*>(userdata); }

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

int on_item_unregistered(sd_bus_message* m, void* userdata, sd_bus_error*) {
  const char* service = nullptr;
  if (bus_api().message_read(m, "s", &service) < 0 || !service) return 0;
  service_of(userdata)->item_unregistered(service);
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

// A property read of the watcher that never starts one through bus activation: a program
// showing an icon has no business launching a desktop component.
int host_query_message(sd_bus* bus, sd_bus_message** out) {
  int r = bus_api().message_new_method_call(bus, out, sni_watcher_name, sni_watcher_path,
                                            "org.freedesktop.DBus.Properties", "Get");
  if (r >= 0) r = bus_api().message_set_auto_start(*out, 0);
  if (r >= 0) r = bus_api().message_append(*out, "ss", sni_watcher_interface, "IsStatusNotifierHostRegistered");
  return r;
}

std::string watcher_signal_match(const char* member) {
  return std::string("type='signal',interface='") + sni_watcher_interface + "',path='" + sni_watcher_path +
         "',member='" + member + "'";
}

}  // namespace

std::unique_ptr<SniService> SniService::open(TraySignals& signals) {
  if (!user_bus_may_exist() || !sd_bus_library()) return nullptr;
  sd_bus* raw = nullptr;
  if (bus_api().open_user(&raw) < 0) return nullptr;
  SniBus bus(raw);
  std::unique_ptr<SniService> service(new SniService(std::move(bus), signals));
  if (!service->setup()) return nullptr;
  return service;
}

SniService::SniService(SniBus bus, TraySignals& signals) : signals_(signals), bus_(std::move(bus)) {}

SniService::~SniService() {
  items_.clear();
  query_slot_.reset();
  match_slots_.clear();
  bus_.reset();
  if (epoll_fd_ >= 0) close(epoll_fd_);
}

void SniService::watch(int fd, bool add) {
  if (epoll_fd_ < 0 || fd < 0) return;
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = fd;
  epoll_ctl(epoll_fd_, add ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, fd, &event);
}

bool SniService::setup() {
  epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
  if (epoll_fd_ < 0) return false;
  watch(bus_api().get_fd(bus_.get()), true);
  const std::string owner_match = std::string("type='signal',sender='org.freedesktop.DBus',") +
                                  "path='/org/freedesktop/DBus',interface='org.freedesktop.DBus'," +
                                  "member='NameOwnerChanged',arg0='" + sni_watcher_name + "'";
  const std::string hosts_match = watcher_signal_match("StatusNotifierHostRegistered");
  const std::string hosts_gone_match = watcher_signal_match("StatusNotifierHostUnregistered");
  const std::string item_gone_match = watcher_signal_match("StatusNotifierItemUnregistered");
  struct Match {
    const std::string& rule;
    sd_bus_message_handler_t handler;
  };
  const Match matches[] = {{owner_match, on_watcher_owner},
                           {hosts_match, on_hosts_changed},
                           {hosts_gone_match, on_hosts_changed},
                           {item_gone_match, on_item_unregistered}};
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
    if (bus_api().call(bus_.get(), query, sni_watcher_timeout_us, &error, &reply) >= 0)
      available_ = read_host_answer(reply);
    bus_api().error_free(&error);
    bus_api().message_unref(reply);
  }
  bus_api().message_unref(query);
  bus_api().flush(bus_.get());
  return true;
}

void SniService::set_available(bool available) {
  if (available == available_) return;
  available_ = available;
  signals_.tray_host_changed();
}

void SniService::set_refused(bool refused) {
  if (refused == refused_) return;
  refused_ = refused;
  if (refused) std::fprintf(stderr, "vistrel: the status notifier host does not keep the icon\n");
  signals_.tray_host_changed();
}

void SniService::watcher_owner_changed(bool present) {
  registrations_again_ = 0;
  set_refused(false);
  if (!present) {
    query_slot_.reset();
    set_available(false);
    return;
  }
  // A new watcher knows nothing of the items the old one had.
  query_host();
  if (available_)
    for (auto& [id, item] : items_) item->register_with_watcher();
}

void SniService::query_host() {
  if (!bus_) return;
  sd_bus_message* query = nullptr;
  sd_bus_slot* slot = nullptr;
  if (host_query_message(bus_.get(), &query) >= 0 &&
      bus_api().call_async(bus_.get(), &slot, query, on_host_answer, this, sni_watcher_timeout_us) >= 0)
    query_slot_.reset(slot);  // A later question makes the answer to an earlier one moot.
  bus_api().message_unref(query);
}

void SniService::host_answer(bool registered) {
  query_slot_.reset();
  // Hosts came or went: one that dropped the items may be gone, and another may keep them.
  if (registered != available_) {
    registrations_again_ = 0;
    set_refused(false);
  }
  set_available(registered);
}

void SniService::item_unregistered(const std::string& service) {
  for (auto& [id, item] : items_) {
    if (!item->is_named(service)) continue;
    if (registrations_again_ >= registrations_again_limit) {
      set_refused(true);
      return;
    }
    ++registrations_again_;
    item->register_with_watcher();
    return;
  }
}

void SniService::lost_bus() {
  if (!bus_) return;
  std::fprintf(stderr, "vistrel: the session bus went away; status notifier icons are no longer shown\n");
  for (auto& [id, item] : items_) watch(item->fd(), false);
  items_.clear();
  query_slot_.reset();
  match_slots_.clear();
  watch(bus_api().get_fd(bus_.get()), false);
  bus_.reset();
  set_available(false);
}

void SniService::show(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) {
  if (!bus_) return;
  auto it = items_.find(icon);
  if (it != items_.end()) {
    it->second->update(image, tooltip);
    return;
  }
  std::unique_ptr<SniItem> item = SniItem::open(icon, signals_);
  if (!item) return;
  item->update(image, tooltip);
  watch(item->fd(), true);
  item->register_with_watcher();
  items_[icon] = std::move(item);
}

void SniService::hide(TrayIconId icon) {
  auto it = items_.find(icon);
  if (it == items_.end()) return;
  watch(it->second->fd(), false);
  items_.erase(it);
}

bool SniService::menu_begin(TrayIconId icon, const std::vector<TrayMenuItem>& items) {
  auto it = items_.find(icon);
  if (it == items_.end()) return false;
  it->second->menu().begin(items);
  return true;
}

void SniService::menu_end(TrayIconId icon) {
  auto it = items_.find(icon);
  if (it != items_.end()) it->second->menu().end();
}

int SniService::fd() const { return bus_ ? epoll_fd_ : -1; }

int SniService::next_timeout_ms() const {
  if (!bus_) return -1;
  int best = sni_bus_timeout_ms(bus_.get());
  for (const auto& [id, item] : items_) {
    const int t = item->next_timeout_ms();
    if (t >= 0 && (best < 0 || t < best)) best = t;
  }
  return best;
}

void SniService::process() {
  // The epoll set needs no draining: it stays readable only while a connection is, and
  // every connection is processed below.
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
  if (!bus_) return;
  bus_api().flush(bus_.get());
  bool refused = false;
  for (auto& [id, item] : items_) {
    if (!item->process()) {
      lost_bus();
      return;
    }
    refused = refused || item->refused();
  }
  if (refused) set_refused(true);
}

}  // namespace win32

#endif
