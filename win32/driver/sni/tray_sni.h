// Notification-area icons as StatusNotifierItems on the session bus, for desktops whose
// panels show those instead of (or besides) an XEmbed system tray.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/sni/tray_signals.h"
#include "driver/sni/tray_sni_pixmaps.h"

struct sd_bus;
struct sd_bus_slot;
struct sd_bus_message;

namespace win32 {

struct SniSlotUnref {
  void operator()(sd_bus_slot* slot) const;
};
struct SniBusClose {
  void operator()(sd_bus* bus) const;
};
using SniSlot = std::unique_ptr<sd_bus_slot, SniSlotUnref>;
using SniBus = std::unique_ptr<sd_bus, SniBusClose>;

class SniService {
 public:
  // Null when the program is built without D-Bus or there is no session bus to talk to.
  static std::unique_ptr<SniService> open(TraySignals& signals);
  ~SniService();
  SniService(const SniService&) = delete;
  SniService& operator=(const SniService&) = delete;

  // Whether a watcher runs and says that a host shows its items.
  bool available() const { return available_; }
  // Exports and registers the icon, or tells the host that its icon or tooltip changed.
  void show(TrayIconId icon, const IconImage& image, const std::u16string& tooltip);
  // Withdraws the icon: its bus name is released (which the watcher follows) before this
  // returns.
  void hide(TrayIconId icon);

  int fd() const;
  int next_timeout_ms() const;
  void process();

  struct Item {
    TrayIconId id = 0;
    std::string bus_name;
    std::u16string tooltip;
    std::vector<SniPixmap> pixmaps;
  };

  // For the bus callbacks.
  const Item* item_for(sd_bus_message* message) const;
  TraySignals& signals() { return signals_; }
  void watcher_owner_changed(bool present);
  void query_host();
  void host_answer(bool registered);
  void note_disconnected() { disconnected_ = true; }

 private:
  SniService(SniBus bus, TraySignals& signals);
  bool setup();
  void register_item(const Item& item);
  void set_available(bool available);
  void lost_bus();

  TraySignals& signals_;
  bool available_ = false;
  bool disconnected_ = false;
  uint32_t next_number_ = 1;
  std::map<TrayIconId, Item> items_;
  // Declared after the bus so that they are released before it.
  SniBus bus_;
  SniSlot object_slot_;
  SniSlot query_slot_;
  std::vector<SniSlot> match_slots_;
};

}  // namespace win32
