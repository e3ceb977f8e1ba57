// The X11 driver's notification-area icons: keeps every icon the layer added and shows it
// through the one host that serves it best now, a StatusNotifierItem host when a watcher
// with a host runs, else the XEmbed system tray, moving the icons when hosts come and go.
#pragma once

#include <map>
#include <memory>

#include "driver/sni/tray_input_queue.h"
#include "driver/sni/tray_signals.h"
#include "driver/x11/tray_xembed.h"
#include "driver/x11/x11_tray.h"

namespace win32 {

class SniService;

class TrayController final : public X11Tray, private TraySignals {
 public:
  enum class Host { none, status_notifier, system_tray };

  TrayController(xcb_connection_t* connection, xcb_screen_t* screen, int screen_number, InputSink** sink);
  ~TrayController() override;

  bool add(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) override;
  void update(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) override;
  void remove(TrayIconId icon) override;
  bool menu_begin(TrayIconId icon, const std::vector<TrayMenuItem>& items) override;
  void menu_end(TrayIconId icon) override;
  void set_double_click_time_ms(uint32_t ms) override { xembed_->set_double_click_ms(ms); }
  bool handle_event(const xcb_generic_event_t* event) override;
  int poll_fd() const override;
  void process_fd() override;
  int next_timeout_ms() const override;
  void process_timers() override;

  Host host() const { return host_; }

 private:
  struct Icon {
    IconImage image;
    std::u16string tooltip;
  };

  void tray_host_changed() override;
  void tray_input(TrayIconId icon, TrayInput event, ScreenPoint anchor, uint32_t time_ms) override;
  void tray_menu_done(TrayIconId icon, int chosen) override;
  // Moves the icons to the host that should show them now.
  void choose_host();
  void show_all();
  void hide_all();
  // Input reaches the layer only after the back ends are done with the event: the layer
  // may answer it by removing the icon or by running a modal menu loop that re-enters here.
  void deliver();

  InputSink** sink_;
  std::map<TrayIconId, Icon> icons_;
  Host host_ = Host::none;
  bool host_changed_ = false;
  bool warned_no_host_ = false;
  TrayInputQueue pending_;
  std::unique_ptr<XembedHost> xembed_;
  std::unique_ptr<SniService> sni_;
};

}  // namespace win32
