// Notification-area icons as StatusNotifierItems on the session bus, for desktops whose
// panels show those instead of (or besides) an XEmbed system tray: the watcher and its
// hosts followed on a connection of the service's own, and one SniItem per icon.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/sni/sni_bus.h"
#include "driver/sni/tray_signals.h"

namespace win32 {

class SniItem;

class SniService {
 public:
  // Null when the program is built without D-Bus or there is no session bus to talk to.
  static std::unique_ptr<SniService> open(TraySignals& signals);
  ~SniService();
  SniService(const SniService&) = delete;
  SniService& operator=(const SniService&) = delete;

  // Whether a watcher runs and says that a host shows its items.
  bool available() const { return available_; }
  // Whether that host keeps dropping or refusing the items: another host, if there is
  // one, serves them better. Cleared when the watcher or its hosts change.
  bool refused() const { return refused_; }
  // Exports and registers the icon, or tells the host that its icon or tooltip changed.
  void show(TrayIconId icon, const IconImage& image, const std::u16string& tooltip);
  // Withdraws the icon: its connection is closed (which the watcher follows) before this
  // returns.
  void hide(TrayIconId icon);
  // The menu the program shows for the icon's menu request; false when the icon is not
  // shown here.
  bool menu_begin(TrayIconId icon, const std::vector<TrayMenuItem>& items);
  void menu_end(TrayIconId icon);

  // One descriptor for every connection (an epoll set), readable when any of them is.
  int fd() const;
  int next_timeout_ms() const;
  void process();

  // For the bus callbacks.
  void watcher_owner_changed(bool present);
  void query_host();
  void host_answer(bool registered);
  void item_unregistered(const std::string& service);
  void note_disconnected() { disconnected_ = true; }

 private:
  SniService(SniBus bus, TraySignals& signals);
  bool setup();
  void set_available(bool available);
  void set_refused(bool refused);
  void lost_bus();
  void watch(int fd, bool add);

  TraySignals& signals_;
  bool available_ = false;
  bool refused_ = false;
  bool disconnected_ = false;
  // Registrations made again after the watcher dropped an item, since the watcher last
  // changed.
  uint32_t registrations_again_ = 0;
  int epoll_fd_ = -1;
  std::map<TrayIconId, std::unique_ptr<SniItem>> items_;
  // Declared after the bus so that they are released before it.
  SniBus bus_;
  SniSlot query_slot_;
  std::vector<SniSlot> match_slots_;
};

}  // namespace win32
