// Implements the application side of the freedesktop system-tray protocol: finding the
// tray, following it when it dies or is replaced (MANAGER), and docking the icons again.
// Deliberately not: balloon messages (SYSTEM_TRAY_BEGIN_MESSAGE) and orientation.
#include "driver/x11/tray_xembed.h"

#include <algorithm>
#include <cmath>

#include "driver/x11/tray_clock.h"

namespace win32 {

namespace {

// The platform's small-icon size (16 at 96 DPI) is what the tray is asked for.
int32_t preferred_icon_size(const xcb_screen_t* screen) {
  if (screen->height_in_millimeters == 0) return 16;
  const double dpi = std::lround(screen->height_in_pixels * 25.4 / screen->height_in_millimeters);
  return std::clamp(static_cast<int32_t>(std::lround(16 * dpi / 96.0)), 16, 128);
}

// Adds to what this client already selects on the window: the display driver shares the
// connection and selects its own events on the root.
void add_event_mask(xcb_connection_t* connection, xcb_window_t window, uint32_t mask) {
  XcbReply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
  const uint32_t value = (attributes ? attributes->your_event_mask : 0) | mask;
  xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &value);
}

}  // namespace

XembedHost::XembedHost(xcb_connection_t* connection, xcb_screen_t* screen, int screen_number, TraySignals& signals)
    : connection_(connection),
      screen_(screen),
      atoms_(TrayAtoms::intern(connection, screen_number)),
      context_{connection, screen, atoms_, signals, preferred_icon_size(screen), tray_double_click_ms} {
  // A tray announces itself with a MANAGER message to the root, sent with StructureNotify.
  add_event_mask(connection_, screen_->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
  find_owner();
}

XembedHost::~XembedHost() {
  icons_.clear();
  colormap_.reset();
  if (owner_ != XCB_NONE) {
    const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    xcb_discard_reply(connection_,
                      xcb_change_window_attributes_checked(connection_, owner_, XCB_CW_EVENT_MASK, &none).sequence);
  }
  sync();
}

void XembedHost::sync() {
  XcbReply<xcb_get_input_focus_reply_t> reply(
      xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

bool XembedHost::find_owner() {
  xcb_grab_server(connection_);
  XcbReply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
      connection_, xcb_get_selection_owner(connection_, atoms_.system_tray_selection), nullptr));
  xcb_window_t owner = reply ? reply->owner : XCB_NONE;
  if (owner != XCB_NONE && owner != owner_) {
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    XcbReply<xcb_generic_error_t> error(xcb_request_check(
        connection_, xcb_change_window_attributes_checked(connection_, owner, XCB_CW_EVENT_MASK, &mask)));
    if (error) owner = XCB_NONE;
  }
  xcb_ungrab_server(connection_);
  xcb_flush(connection_);
  if (owner == owner_) return false;

  // A new tray took the selection while the old one may still live: the icons move over.
  std::map<TrayIconId, std::pair<IconImage, std::u16string>> docked;
  for (auto& [id, icon] : icons_) docked[id] = {icon->image(), icon->tooltip()};
  while (!icons_.empty()) {
    retire(std::move(icons_.begin()->second));
    icons_.erase(icons_.begin());
  }
  owner_ = owner;
  read_visual();
  if (owner_ != XCB_NONE)
    for (auto& [id, data] : docked) show(id, data.first, data.second);
  return true;
}

void XembedHost::read_visual() {
  colormap_.reset();
  visual_ = TrayVisual{screen_->root_visual, screen_->root_depth, 0, false};
  if (owner_ == XCB_NONE) return;
  XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, owner_, atoms_.system_tray_visual, XCB_ATOM_VISUALID, 0, 1), nullptr));
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return;
  const xcb_visualid_t wanted = *static_cast<const xcb_visualid_t*>(xcb_get_property_value(reply.get()));
  for (auto d = xcb_screen_allowed_depths_iterator(screen_); d.rem; xcb_depth_next(&d)) {
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
      if (v.data->visual_id != wanted) continue;
      if (d.data->depth != 32 || v.data->_class != XCB_VISUAL_CLASS_TRUE_COLOR) return;
      colormap_ = XcbResource(connection_, XcbResource::Kind::colormap, xcb_generate_id(connection_));
      xcb_create_colormap(connection_, XCB_COLORMAP_ALLOC_NONE, colormap_.id(), screen_->root, wanted);
      visual_ = TrayVisual{wanted, 32, colormap_.id(), true};
      return;
    }
  }
}

void XembedHost::lose_owner() {
  // The tray's death handed our windows back to the root (they were in its save-set);
  // they are destroyed rather than left lying on the desktop.
  while (!icons_.empty()) {
    retire(std::move(icons_.begin()->second));
    icons_.erase(icons_.begin());
  }
  owner_ = XCB_NONE;
  colormap_.reset();
  xcb_flush(connection_);
}

void XembedHost::retire(std::unique_ptr<XembedIcon> icon) {
  if (!icon) return;
  retired_.insert(icon->window());
  icon.reset();
}

void XembedHost::show(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) {
  if (owner_ == XCB_NONE) return;
  auto it = icons_.find(icon);
  if (it != icons_.end()) {
    it->second->update(image, tooltip);
    return;
  }
  icons_[icon] = std::make_unique<XembedIcon>(context_, icon, visual_, owner_, image, tooltip);
}

void XembedHost::hide(TrayIconId icon) {
  auto it = icons_.find(icon);
  if (it == icons_.end()) return;
  retire(std::move(it->second));
  icons_.erase(it);
  // A round trip: once it returns, the server has destroyed the window and told the tray.
  sync();
}

void XembedHost::set_double_click_ms(uint32_t ms) {
  context_.double_click_ms = ms;
  for (auto& [id, icon] : icons_) icon->set_double_click_ms(ms);
}

bool XembedHost::handle_event(const xcb_generic_event_t* event) {
  const uint8_t type = event->response_type & 0x7F;
  if (type == XCB_CLIENT_MESSAGE) {
    const auto* e = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (e->window == screen_->root && e->type == atoms_.manager && e->format == 32 &&
        e->data.data32[1] == atoms_.system_tray_selection) {
      if (find_owner()) context_.signals.tray_host_changed();
      return true;
    }
  }
  if (type == XCB_DESTROY_NOTIFY) {
    const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
    if (owner_ != XCB_NONE && e->window == owner_ && e->event == owner_) {
      lose_owner();
      // A successor may have taken the selection before the old tray's window went away.
      find_owner();
      context_.signals.tray_host_changed();
      return true;
    }
    if (retired_.erase(e->window)) return true;
  }
  for (auto& [id, icon] : icons_)
    if (icon->handle_event(event)) return true;
  if (!retired_.empty()) {
    // Every event kind an icon window receives names it in the same place as these do.
    xcb_window_t window = XCB_NONE;
    switch (type) {
      case XCB_EXPOSE: window = reinterpret_cast<const xcb_expose_event_t*>(event)->window; break;
      case XCB_CONFIGURE_NOTIFY:
      case XCB_MAP_NOTIFY:
      case XCB_UNMAP_NOTIFY:
      case XCB_REPARENT_NOTIFY: window = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window; break;
      case XCB_BUTTON_PRESS:
      case XCB_BUTTON_RELEASE:
      case XCB_KEY_PRESS:
      case XCB_KEY_RELEASE:
      case XCB_MOTION_NOTIFY:
      case XCB_ENTER_NOTIFY:
      case XCB_LEAVE_NOTIFY: window = reinterpret_cast<const xcb_button_press_event_t*>(event)->event; break;
      case XCB_FOCUS_IN:
      case XCB_FOCUS_OUT: window = reinterpret_cast<const xcb_focus_in_event_t*>(event)->event; break;
      case XCB_CLIENT_MESSAGE: window = reinterpret_cast<const xcb_client_message_event_t*>(event)->window; break;
      default: break;
    }
    if (window != XCB_NONE && retired_.count(window)) return true;
  }
  return false;
}

int XembedHost::next_timeout_ms() const {
  const uint64_t now = tray_now_ms();
  int best = -1;
  for (const auto& [id, icon] : icons_) {
    const int t = icon->next_timeout_ms(now);
    if (t >= 0 && (best < 0 || t < best)) best = t;
  }
  return best;
}

void XembedHost::process_timers() {
  const uint64_t now = tray_now_ms();
  for (auto& [id, icon] : icons_) icon->process_timers(now);
}

}  // namespace win32
