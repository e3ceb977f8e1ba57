// The Wayland driver's notification-area icons: StatusNotifierItems on the session bus,
// the only kind of tray a Wayland desktop has (the XEmbed system tray is an X protocol).
// Icons added while no host runs are shown once one starts. Input is held until the bus
// code is done with the message that brought it, then handed to the layer.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/sni/tray_input_queue.h"
#include "driver/sni/tray_signals.h"

namespace win32 {

class SniService;

class WaylandTray final : private TraySignals {
 public:
  explicit WaylandTray(InputSink** sink);
  ~WaylandTray() override;
  WaylandTray(const WaylandTray&) = delete;
  WaylandTray& operator=(const WaylandTray&) = delete;

  // False when the program has no session bus to show icons on.
  bool add(TrayIconId icon, const IconImage& image, const std::u16string& tooltip);
  void update(TrayIconId icon, const IconImage& image, const std::u16string& tooltip);
  void remove(TrayIconId icon);
  // A menu for the host to draw (Driver::tray_menu_begin and tray_menu_end).
  bool menu_begin(TrayIconId icon, const std::vector<TrayMenuItem>& items);
  void menu_end(TrayIconId icon);

  // The activation token a host gave for the window shown next, once; empty when none.
  std::string take_activation_token() { return std::move(activation_token_); }

  int poll_fd() const;
  int next_timeout_ms() const;
  // Handles what the bus brought or what is due; answers whether input reached the layer.
  bool process();

 private:
  struct Icon {
    IconImage image;
    std::u16string tooltip;
  };
  void tray_host_changed() override { host_changed_ = true; }
  void tray_input(TrayIconId icon, TrayInput event, ScreenPoint anchor, uint32_t time_ms) override;
  void tray_menu_done(TrayIconId icon, int chosen) override;
  void tray_activation_token(const std::string& token) override { activation_token_ = token; }
  void follow_host();
  bool deliver();

  InputSink** sink_;
  std::map<TrayIconId, Icon> icons_;
  bool shown_ = false;
  bool host_changed_ = false;
  bool warned_no_host_ = false;
  bool warned_no_bus_ = false;
  TrayInputQueue pending_;
  std::string activation_token_;
  std::unique_ptr<SniService> sni_;
};

}  // namespace win32
