// Implements the choice of host for the X11 driver's icons and the hand-over between hosts,
// and queues icon input until the host code is done with the event that produced it.
// Deliberately not: an icon shown by two hosts at once (a panel that speaks both protocols
// would show it twice).
#include "driver/x11/tray_controller.h"

#include <cstdio>

#include "driver/sni/tray_sni.h"

namespace win32 {

TrayController::TrayController(xcb_connection_t* connection, xcb_screen_t* screen, int screen_number,
                               InputSink** sink)
    : sink_(sink),
      xembed_(std::make_unique<XembedHost>(connection, screen, screen_number, static_cast<TraySignals&>(*this))) {
#if W32_HAVE_SDBUS
  sni_ = SniService::open(static_cast<TraySignals&>(*this));
#endif
  choose_host();
}

TrayController::~TrayController() {
  hide_all();
  sni_.reset();
  xembed_.reset();
}

void TrayController::show_all() {
  for (const auto& [id, icon] : icons_) {
    if (host_ == Host::status_notifier) sni_->show(id, icon.image, icon.tooltip);
    if (host_ == Host::system_tray) xembed_->show(id, icon.image, icon.tooltip);
  }
}

void TrayController::hide_all() {
  for (const auto& [id, icon] : icons_) {
    if (host_ == Host::status_notifier && sni_) sni_->hide(id);
    if (host_ == Host::system_tray) xembed_->hide(id);
  }
}

void TrayController::choose_host() {
  Host wanted = Host::none;
  if (sni_ && sni_->available() && !sni_->refused())
    wanted = Host::status_notifier;
  else if (xembed_->available())
    wanted = Host::system_tray;
  else if (sni_ && sni_->available())
    wanted = Host::status_notifier;  // a host that drops the icon is still better than none
  if (wanted != host_) {
    hide_all();
    host_ = wanted;
    show_all();
  } else if (host_ == Host::system_tray) {
    // The same kind of host, but maybe a new tray: icons it does not have yet are docked,
    // those it has are only redrawn.
    show_all();
  }
  if (host_ == Host::none && !icons_.empty() && !warned_no_host_) {
    std::fprintf(stderr, "vistrel: no notification area is running; the icon will appear when one starts\n");
    warned_no_host_ = true;
  }
}

bool TrayController::add(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) {
  if (icons_.count(icon)) return false;
  icons_[icon] = Icon{image, tooltip};
  if (host_ == Host::status_notifier) sni_->show(icon, image, tooltip);
  if (host_ == Host::system_tray) xembed_->show(icon, image, tooltip);
  choose_host();
  return true;
}

void TrayController::update(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) {
  auto it = icons_.find(icon);
  if (it == icons_.end()) return;
  it->second = Icon{image, tooltip};
  if (host_ == Host::status_notifier) sni_->show(icon, image, tooltip);
  if (host_ == Host::system_tray) xembed_->show(icon, image, tooltip);
}

void TrayController::remove(TrayIconId icon) {
  auto it = icons_.find(icon);
  if (it == icons_.end()) return;
  if (host_ == Host::status_notifier) sni_->hide(icon);
  if (host_ == Host::system_tray) xembed_->hide(icon);
  icons_.erase(it);
  // Input still queued for the icon must not reach the layer after it is gone.
  pending_.forget(icon);
}

bool TrayController::menu_begin(TrayIconId icon, const std::vector<TrayMenuItem>& items) {
  return host_ == Host::status_notifier && icons_.count(icon) && sni_->menu_begin(icon, items);
}

void TrayController::menu_end(TrayIconId icon) {
  if (host_ == Host::status_notifier && sni_) sni_->menu_end(icon);
}

void TrayController::tray_host_changed() { host_changed_ = true; }

void TrayController::tray_menu_done(TrayIconId icon, int chosen) {
  pending_.push_menu_done(icon, chosen);
}

void TrayController::tray_input(TrayIconId icon, TrayInput event, ScreenPoint anchor, uint32_t time_ms) {
  pending_.push_input(icon, event, anchor, time_ms);
}

void TrayController::deliver() {
  if (host_changed_) {
    host_changed_ = false;
    choose_host();
  }
  pending_.deliver(sink_, [this](TrayIconId icon) { return icons_.count(icon) != 0; });
}

bool TrayController::handle_event(const xcb_generic_event_t* event) {
  const bool ours = xembed_->handle_event(event);
  deliver();
  return ours;
}

int TrayController::poll_fd() const { return sni_ ? sni_->fd() : -1; }

void TrayController::process_fd() {
  if (sni_) sni_->process();
  deliver();
}

int TrayController::next_timeout_ms() const {
  int best = xembed_->next_timeout_ms();
  if (sni_) {
    const int t = sni_->next_timeout_ms();
    if (t >= 0 && (best < 0 || t < best)) best = t;
  }
  if (host_changed_ || !pending_.empty()) best = 0;
  return best;
}

void TrayController::process_timers() {
  xembed_->process_timers();
  if (sni_) sni_->process();
  deliver();
}

}  // namespace win32
