// Implements one StatusNotifierItem: its properties, the host's method calls, change
// signals and registration with the watcher, on the icon's own connection. Deliberately
// not: attention and overlay icons. ItemIsMenu is false: a left click activates, and the
// menu is the dbusmenu object that Menu names.
#if W32_HAVE_SDBUS

#include "driver/sni/sni_item.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "driver/sni/sd_bus_library.h"
#include "driver/sni/tray_text.h"

namespace win32 {
namespace {

const SdBusLibrary& bus_api() { return *sd_bus_library(); }

constexpr const char* item_path = "/StatusNotifierItem";
constexpr const char* item_interface = "org.kde.StatusNotifierItem";

SniItem& item_of(void* userdata) { return *static_cast<SniItem*>(userdata); }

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

std::string title_of(const SniItem& item) {
  return item.tooltip().empty() ? tray_program_class() : utf8_of(item.tooltip());
}

int get_string(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void* userdata,
               sd_bus_error*) {
  std::string value;
  if (!std::strcmp(property, "Category")) value = "ApplicationStatus";
  else if (!std::strcmp(property, "Id")) value = tray_program_name();
  else if (!std::strcmp(property, "Title")) value = title_of(item_of(userdata));
  else if (!std::strcmp(property, "Status")) value = "Active";
  return bus_api().message_append(reply, "s", value.c_str());
}

int get_empty_pixmaps(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return append_pixmaps(reply, {});
}

int get_icon_pixmap(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                    sd_bus_error*) {
  return append_pixmaps(reply, item_of(userdata).pixmaps());
}

int get_tooltip(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                sd_bus_error*) {
  int r = bus_api().message_open_container(reply, 'r', "sa(iiay)ss");
  if (r >= 0) r = bus_api().message_append(reply, "s", "");
  if (r >= 0) r = append_pixmaps(reply, {});
  if (r >= 0) r = bus_api().message_append(reply, "ss", title_of(item_of(userdata)).c_str(), "");
  if (r >= 0) r = bus_api().message_close_container(reply);
  return r;
}

int get_menu(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return bus_api().message_append(reply, "o", DbusMenu::path);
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
int point_method(sd_bus_message* m, void* userdata, TrayInput input) {
  int32_t x = 0;
  int32_t y = 0;
  int r = bus_api().message_read(m, "ii", &x, &y);
  if (r < 0) return r;
  r = bus_api().reply_method_return(m, "");
  item_of(userdata).signals().tray_input(item_of(userdata).id(), input, ScreenPoint{x, y}, 0);
  return r;
}

int method_context_menu(sd_bus_message* m, void* userdata, sd_bus_error*) {
  return point_method(m, userdata, TrayInput::context_menu);
}

// Hosts have no double click: activating the item is what a double click on the
// platform's icon does.
int method_activate(sd_bus_message* m, void* userdata, sd_bus_error*) {
  return point_method(m, userdata, TrayInput::left_double);
}

int method_ignored(sd_bus_message* m, void*, sd_bus_error*) { return bus_api().reply_method_return(m, ""); }

// Hosts on Wayland (KDE's, GNOME's extension) send this just before Activate, so that the
// window it shows may take the focus. A token is an opaque short string; anything longer
// than any compositor makes is not passed on.
int method_provide_activation_token(sd_bus_message* m, void* userdata, sd_bus_error*) {
  constexpr size_t longest_token = 1024;
  const char* token = nullptr;
  int r = bus_api().message_read(m, "s", &token);
  if (r < 0) return r;
  std::string kept = token && std::strlen(token) <= longest_token ? token : "";
  r = bus_api().reply_method_return(m, "");
  if (!kept.empty()) item_of(userdata).signals().tray_activation_token(kept);
  return r;
}

// The first entry is start_vtable's to fill.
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
    SD_BUS_PROPERTY("Menu", "o", get_menu, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("ContextMenu", "ii", "", method_context_menu, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Activate", "ii", "", method_activate, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SecondaryActivate", "ii", "", method_ignored, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Scroll", "is", "", method_ignored, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("ProvideXdgActivationToken", "s", "", method_provide_activation_token,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("NewTitle", "", 0),
    SD_BUS_SIGNAL("NewIcon", "", 0),
    SD_BUS_SIGNAL("NewAttentionIcon", "", 0),
    SD_BUS_SIGNAL("NewOverlayIcon", "", 0),
    SD_BUS_SIGNAL("NewToolTip", "", 0),
    SD_BUS_SIGNAL("NewStatus", "s", 0),
    SD_BUS_VTABLE_END,
};

int on_register_answer(sd_bus_message* reply, void* userdata, sd_bus_error*) {
  if (const sd_bus_error* e = bus_api().message_get_error(reply)) {
    std::fprintf(stderr, "vistrel: the status notifier watcher refused the icon: %s\n",
                 e->message ? e->message : e->name);
    item_of(userdata).note_refused();
  }
  return 0;
}

}  // namespace

void SniSlotUnref::operator()(sd_bus_slot* slot) const { bus_api().slot_unref(slot); }
void SniBusClose::operator()(sd_bus* bus) const { bus_api().flush_close_unref(bus); }

int sni_bus_timeout_ms(sd_bus* bus) {
  uint64_t deadline = 0;
  if (bus_api().get_timeout(bus, &deadline) <= 0 || deadline == UINT64_MAX) return -1;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t now_us = static_cast<uint64_t>(now.tv_sec) * 1'000'000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
  if (deadline <= now_us) return 0;
  // Rounded up: waking before the deadline would find nothing to do and spin.
  const uint64_t ms = (deadline - now_us + 999) / 1000;
  return ms > 60'000 ? 60'000 : static_cast<int>(ms);
}

std::unique_ptr<SniItem> SniItem::open(TrayIconId id, TraySignals& signals) {
  start_vtable(item_vtable[0]);
  sd_bus* raw = nullptr;
  int r = bus_api().open_user(&raw);
  if (r < 0) {
    std::fprintf(stderr, "vistrel: cannot connect the icon to the session bus: %s\n", std::strerror(-r));
    return nullptr;
  }
  std::unique_ptr<SniItem> item(new SniItem(id, SniBus(raw), signals));
  sd_bus_slot* slot = nullptr;
  r = bus_api().add_object_vtable(raw, &slot, item_path, item_interface, item_vtable, item.get());
  if (r < 0) {
    std::fprintf(stderr, "vistrel: cannot export the status notifier item: %s\n", std::strerror(-r));
    return nullptr;
  }
  item->object_slot_.reset(slot);
  item->menu_ = std::make_unique<DbusMenu>(raw, id, signals);
  if (!item->menu_->exported()) std::fprintf(stderr, "vistrel: cannot export the icon's menu\n");
  const char* unique = nullptr;
  if (bus_api().get_unique_name(raw, &unique) < 0 || !unique) {
    std::fprintf(stderr, "vistrel: the session bus gave the icon's connection no name\n");
    return nullptr;
  }
  item->unique_name_ = unique;
  return item;
}

SniItem::SniItem(TrayIconId id, SniBus bus, TraySignals& signals)
    : id_(id), signals_(signals), bus_(std::move(bus)) {}

SniItem::~SniItem() {
  if (menu_) menu_->withdraw();
  menu_.reset();
  object_slot_.reset();
  // The watcher drops an item when its connection's name loses its owner: closing the
  // connection, which the bus object's release does, is the withdrawal.
}

void SniItem::update(const IconImage& image, const std::u16string& tooltip) {
  std::vector<SniPixmap> pixmaps = sni_pixmaps(image);
  const bool icon_changed = !same_pixmaps(pixmaps, pixmaps_);
  const bool tip_changed = tooltip_ != tooltip;
  pixmaps_ = std::move(pixmaps);
  tooltip_ = tooltip;
  if (icon_changed) bus_api().emit_signal(bus_.get(), item_path, item_interface, "NewIcon", "");
  if (tip_changed) {
    bus_api().emit_signal(bus_.get(), item_path, item_interface, "NewTitle", "");
    bus_api().emit_signal(bus_.get(), item_path, item_interface, "NewToolTip", "");
  }
  bus_api().flush(bus_.get());
}

// By object path: the watcher takes the caller's unique name with it. A watcher follows
// such an item by that name alone, where one that came by a well-known name is also watched
// by that name, which one desktop's watcher does unreliably, dropping the item.
void SniItem::register_with_watcher() {
  refused_ = false;
  bus_api().call_method_async(bus_.get(), nullptr, sni_watcher_name, sni_watcher_path, sni_watcher_interface,
                              "RegisterStatusNotifierItem", on_register_answer, this, "s", item_path);
  bus_api().flush(bus_.get());
}

bool SniItem::is_named(const std::string& service) const {
  return !unique_name_.empty() && service.substr(0, service.find_first_of("/@")) == unique_name_;
}

int SniItem::fd() const { return bus_api().get_fd(bus_.get()); }

int SniItem::next_timeout_ms() const {
  int best = sni_bus_timeout_ms(bus_.get());
  const int menu = menu_ ? menu_->next_timeout_ms() : -1;
  if (menu >= 0 && (best < 0 || menu < best)) best = menu;
  return best;
}

bool SniItem::process() {
  for (;;) {
    const int r = bus_api().process(bus_.get(), nullptr);
    if (r < 0) return false;
    if (r == 0) break;
  }
  if (menu_) menu_->process_timers();
  bus_api().flush(bus_.get());
  return true;
}

}  // namespace win32

#endif
