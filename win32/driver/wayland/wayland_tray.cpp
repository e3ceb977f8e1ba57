/*
 * Keeps the notification icons and shows them through SniService while a host for them is
 * available. icons_ records what should exist whether or not it can be seen, shown_ whether it has
 * been handed to the service, and follow_host brings the two into line. Input and menu results
 * wait in pending_ until process runs deliver, which passes them to the sink.
 */
#include "driver/wayland/wayland_tray.h"

#include <cstdio>

#include "driver/sni/tray_sni.h"

namespace win32 {

WaylandTray::WaylandTray(InputSink** sink) : sink_(sink) {
#if W32_HAVE_SDBUS
  // In a build without sd-bus sni_ stays null, and add then refuses every icon.
  sni_ = SniService::open(static_cast<TraySignals&>(*this));
#endif
}

WaylandTray::~WaylandTray() {
  if (sni_ && shown_)
    for (const auto& [id, icon] : icons_) sni_->hide(id);
  sni_.reset();
}

void WaylandTray::follow_host() {
  bool available = sni_ && sni_->available();
  if (available && !shown_) {
    for (const auto& [id, icon] : icons_) sni_->show(id, icon.image, icon.tooltip);
  } else if (!available && shown_) {
    for (const auto& [id, icon] : icons_) sni_->hide(id);
  }
  // Set only after the loops, which compare the old state with the new and so act on changes
  // alone.
  shown_ = available;
  if (!shown_ && !icons_.empty() && !warned_no_host_) {
    std::fprintf(stderr, "vistrel: no notification area is running; the icon will appear when one starts\n");
    warned_no_host_ = true;
  }
}

bool WaylandTray::add(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) {
  if (!sni_) {
    if (!warned_no_bus_)
      std::fprintf(stderr,
                   "vistrel: no session bus to show the notification icon on (on Wayland the icon exists only as a "
                   "StatusNotifierItem on D-Bus)\n");
    warned_no_bus_ = true;
    return false;
  }
  if (icons_.count(icon)) return false;
  icons_[icon] = Icon{image, tooltip};
  // If nothing is shown yet, follow_host below shows this icon along with the rest once a host is
  // available, so it goes out once either way.
  if (shown_) sni_->show(icon, image, tooltip);
  follow_host();
  return true;
}

void WaylandTray::update(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) {
  auto it = icons_.find(icon);
  if (it == icons_.end()) return;
  // Stored even while hidden, so that a host appearing later gets the latest image and tooltip.
  it->second = Icon{image, tooltip};
  if (shown_) sni_->show(icon, image, tooltip);
}

void WaylandTray::remove(TrayIconId icon) {
  auto it = icons_.find(icon);
  if (it == icons_.end()) return;
  if (shown_) sni_->hide(icon);
  icons_.erase(it);
  // Input still queued for the icon must not reach the layer after it is gone.
  pending_.forget(icon);
}

void WaylandTray::tray_input(TrayIconId icon, TrayInput event, ScreenPoint anchor, uint32_t time_ms) {
  pending_.push_input(icon, event, anchor, time_ms);
}

bool WaylandTray::menu_begin(TrayIconId icon, const std::vector<TrayMenuItem>& items) {
  return shown_ && icons_.count(icon) && sni_->menu_begin(icon, items);
}

void WaylandTray::menu_end(TrayIconId icon) {
  if (shown_) sni_->menu_end(icon);
}

void WaylandTray::tray_menu_done(TrayIconId icon, int chosen) {
  pending_.push_menu_done(icon, chosen);
}

int WaylandTray::poll_fd() const { return sni_ ? sni_->fd() : -1; }

int WaylandTray::next_timeout_ms() const {
  // Zero keeps the event wait from sleeping while there is work for deliver.
  if (host_changed_ || !pending_.empty()) return 0;
  return sni_ ? sni_->next_timeout_ms() : -1;
}

bool WaylandTray::process() {
  // Runs first so that whatever it queues is delivered in the same call.
  if (sni_) sni_->process();
  return deliver();
}

bool WaylandTray::deliver() {
  if (host_changed_) {
    // Cleared before follow_host, so a change reported during that call is kept for the next
    // round.
    host_changed_ = false;
    follow_host();
  }
  return pending_.deliver(sink_, [this](TrayIconId icon) { return icons_.count(icon) != 0; });
}

}  // namespace win32
