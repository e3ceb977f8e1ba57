// One notification icon as a StatusNotifierItem: a connection of its own to the session
// bus, so that every call the host makes to the connection's name reaches this icon, with
// the item at /StatusNotifierItem and its menu beside it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/sni/dbus_menu.h"
#include "driver/sni/sni_bus.h"
#include "driver/sni/tray_signals.h"
#include "driver/sni/tray_sni_pixmaps.h"

namespace win32 {

class SniItem {
 public:
  // Null, said on stderr, when the connection or the objects cannot be had.
  static std::unique_ptr<SniItem> open(TrayIconId id, TraySignals& signals);
  // Closes the connection, which the watcher follows.
  ~SniItem();
  SniItem(const SniItem&) = delete;
  SniItem& operator=(const SniItem&) = delete;

  // Tells the host what changed.
  void update(const IconImage& image, const std::u16string& tooltip);
  void register_with_watcher();
  // Whether a service string the watcher reports (":1.5/StatusNotifierItem", or with an
  // "@" before the path) is us.
  bool is_named(const std::string& service) const;
  // The watcher answered the registration with an error.
  bool refused() const { return refused_; }
  void note_refused() { refused_ = true; }

  DbusMenu& menu() { return *menu_; }
  TrayIconId id() const { return id_; }
  const std::u16string& tooltip() const { return tooltip_; }
  const std::vector<SniPixmap>& pixmaps() const { return pixmaps_; }
  TraySignals& signals() { return signals_; }

  int fd() const;
  int next_timeout_ms() const;
  // Handles what the bus has; false once the connection is lost.
  bool process();

 private:
  SniItem(TrayIconId id, SniBus bus, TraySignals& signals);

  TrayIconId id_;
  TraySignals& signals_;
  std::string unique_name_;
  std::u16string tooltip_;
  std::vector<SniPixmap> pixmaps_;
  bool refused_ = false;
  SniBus bus_;
  // Released before the bus.
  SniSlot object_slot_;
  std::unique_ptr<DbusMenu> menu_;
};

}  // namespace win32
