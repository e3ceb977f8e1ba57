/*
 * Determines the screen's DPI and the monitor rectangles, and keeps them current as the server
 * reports changes. Start-up must run send_first, send_second and receive in that order, so that
 * requests travel together and replies are collected later. The DPI comes from the first source
 * that has one: Xft.dpi, the settings value, the physical size, then a fixed default. Monitors
 * come from RandR's monitor list, else its CRTCs, else the whole screen. The primary monitor is
 * cached, and handle_event only marks it stale; the next primary_monitor call asks again.
 */
#include "driver/x11/x11_screen.h"

#include <xcb/randr.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "driver/x11/x11_reply.h"

namespace win32 {
namespace {

constexpr int fallback_dpi = 96;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A CRTC without a mode is switched off and gives nothing. Right and bottom are exclusive: x 1920
// with width 1280 spans 1920 to 3200.
std::optional<ScreenRect> crtc_rect(xcb_connection_t* c, xcb_randr_crtc_t crtc, xcb_timestamp_t config_time) {
  if (crtc == XCB_NONE) return std::nullopt;
  XcbReply<xcb_randr_get_crtc_info_reply_t> info(
      xcb_randr_get_crtc_info_reply(c, xcb_randr_get_crtc_info(c, crtc, config_time), nullptr));
  if (!info || info->mode == XCB_NONE || info->width == 0 || info->height == 0) return std::nullopt;
  return ScreenRect{info->x, info->y, info->x + int32_t(info->width), info->y + int32_t(info->height)};
}

ScreenRect whole_screen(const xcb_screen_t* screen) {
  return {0, 0, screen->width_in_pixels, screen->height_in_pixels};
}

// The primary output's CRTC, else the first active CRTC, else the whole screen: what a
// server without monitors (RandR before 1.5) says.
ScreenRect query_crtc_monitor(xcb_connection_t* c, const xcb_screen_t* screen) {
  ScreenRect whole = whole_screen(screen);
  XcbReply<xcb_randr_get_screen_resources_current_reply_t> resources(xcb_randr_get_screen_resources_current_reply(
      c, xcb_randr_get_screen_resources_current(c, screen->root), nullptr));
  if (!resources) return whole;
  xcb_timestamp_t config_time = resources->config_timestamp;

  XcbReply<xcb_randr_get_output_primary_reply_t> primary(
      xcb_randr_get_output_primary_reply(c, xcb_randr_get_output_primary(c, screen->root), nullptr));
  if (primary && primary->output != XCB_NONE) {
    XcbReply<xcb_randr_get_output_info_reply_t> output(xcb_randr_get_output_info_reply(
        c, xcb_randr_get_output_info(c, primary->output, config_time), nullptr));
    // A primary output may have no active CRTC; the search then goes on to the CRTC list.
    if (output)
      if (auto rect = crtc_rect(c, output->crtc, config_time)) return *rect;
  }
  const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(resources.get());
  int count = xcb_randr_get_screen_resources_current_crtcs_length(resources.get());
  for (int i = 0; i < count; ++i)
    if (auto rect = crtc_rect(c, crtcs[i], config_time)) return *rect;
  return whole;
}

}  // namespace

// The first line whose key is exactly Xft.dpi decides. A bad value there ends the search, and
// later lines are not tried: "Xft.dpi: 144" gives 144, "Xft.dpi: 96dpi" gives nothing.
std::optional<double> parse_xft_dpi(std::string_view resources) {
  while (!resources.empty()) {
    size_t end = resources.find('\n');
    std::string_view line = resources.substr(0, end);
    resources = end == std::string_view::npos ? std::string_view() : resources.substr(end + 1);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || trim(line.substr(0, colon)) != "Xft.dpi") continue;
    // strtod needs a terminated string, which a view into the property does not provide.
    std::string value(trim(line.substr(colon + 1)));
    char* stop = nullptr;
    double dpi = std::strtod(value.c_str(), &stop);
    // Written as a negated range so that NaN, which strtod accepts and which fails both
    // comparisons, is rejected too.
    if (stop == value.c_str() || *stop != '\0' || !(dpi >= 24.0 && dpi <= 960.0)) return std::nullopt;
    return dpi;
  }
  return std::nullopt;
}

int round_dpi(double dpi) { return int(std::lround(dpi)); }

// Zero stands for an unknown size, and read_dpi replaces it with the default. 1080 pixels over 286
// mm give 95.9, rounded to 96.
int dpi_from_size(int pixels, int millimetres) {
  if (pixels <= 0 || millimetres <= 0) return 0;
  return round_dpi(double(pixels) * 25.4 / double(millimetres));
}

X11ScreenInfo::X11ScreenInfo(xcb_connection_t* connection, const xcb_screen_t* screen)
    : connection_(connection), screen_(screen) {}

// Sends without waiting. The property length counts 4-byte units, so 1 << 20 allows 4 MiB.
void X11ScreenInfo::send_first() {
  // RESOURCE_MANAGER is one of the core protocol's predefined atoms: no name to intern.
  resources_ = xcb_get_property(connection_, 0, screen_->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 20);
  xcb_prefetch_extension_data(connection_, &xcb_randr_id);
}

void X11ScreenInfo::send_second() {
  // Waits for the answer to the prefetch in send_first; the event base and every RandR request
  // below depend on it.
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection_, &xcb_randr_id);
  randr_ = randr && randr->present;
  if (!randr_) return;
  randr_first_event_ = randr->first_event;
  // The version this client speaks is stated before anything of 1.5 is asked; its answer
  // says nothing GetMonitors would not, so it is not waited for.
  xcb_discard_reply(connection_, xcb_randr_query_version(connection_, 1, 5).sequence);
  xcb_randr_select_input(connection_, screen_->root,
                         XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                             XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
  monitors_ = xcb_randr_get_monitors(connection_, screen_->root, 1);
}

// Runs once, after both sends, because the reply to a cookie can be fetched only once.
void X11ScreenInfo::receive() {
  read_dpi(resources_);
  if (!randr_) return;
  std::optional<ScreenRect> rect = read_monitors(monitors_);
  // read_monitors returns nothing only if the request failed. Remembering that sends later calls
  // straight to the CRTCs.
  monitors_refused_ = !rect;
  monitor_ = rect ? *rect : query_crtc_monitor(connection_, screen_);
  monitor_known_ = true;
}

void X11ScreenInfo::read_dpi(xcb_get_property_cookie_t cookie) {
  XcbReply<xcb_get_property_reply_t> resources(xcb_get_property_reply(connection_, cookie, nullptr));
  if (resources && resources->format == 8) {
    std::string_view text(static_cast<const char*>(xcb_get_property_value(resources.get())),
                          size_t(xcb_get_property_value_length(resources.get())));
    if (auto dpi = parse_xft_dpi(text)) {
      dpi_ = round_dpi(*dpi);
      dpi_from_resources_ = true;
      return;
    }
  }
  // Must be cleared when the property no longer holds a usable entry, or set_settings_dpi would go
  // on being overruled.
  dpi_from_resources_ = false;
  if (settings_dpi_) {
    dpi_ = round_dpi(*settings_dpi_);
    return;
  }
  dpi_ = dpi_from_size(screen_->height_in_pixels, screen_->height_in_millimeters);
  if (dpi_ == 0) dpi_ = fallback_dpi;
}

void X11ScreenInfo::set_settings_dpi(std::optional<double> dpi) {
  // Kept even while Xft.dpi wins, so that read_dpi can fall back on it if that entry disappears.
  settings_dpi_ = dpi;
  if (!dpi_from_resources_ && settings_dpi_) dpi_ = round_dpi(*settings_dpi_);
}

std::optional<ScreenRect> X11ScreenInfo::read_monitors(xcb_randr_get_monitors_cookie_t cookie) const {
  // A server before RandR 1.5 refuses the request; the CRTCs then say the same.
  XcbReply<xcb_randr_get_monitors_reply_t> reply(xcb_randr_get_monitors_reply(connection_, cookie, nullptr));
  if (!reply) return std::nullopt;
  std::optional<ScreenRect> first;
  for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
    const xcb_randr_monitor_info_t* m = it.data;
    if (m->width == 0 || m->height == 0) continue;
    ScreenRect rect{m->x, m->y, m->x + int32_t(m->width), m->y + int32_t(m->height)};
    if (m->primary) return rect;
    if (!first) first = rect;
  }
  // A reply without a usable monitor is still an answer, so it yields the whole screen; an empty
  // result would be taken for a refusal.
  return first ? first : std::optional<ScreenRect>(whole_screen(screen_));
}

ScreenRect X11ScreenInfo::primary_monitor() const {
  if (monitor_known_) return monitor_;
  if (!randr_) return whole_screen(screen_);
  std::optional<ScreenRect> rect;
  if (!monitors_refused_) rect = read_monitors(xcb_randr_get_monitors(connection_, screen_->root, 1));
  monitor_ = rect ? *rect : query_crtc_monitor(connection_, screen_);
  monitor_known_ = true;
  return monitor_;
}

// Asks the server on each call and does not use the cache for the search. Edges are half-open, so
// with monitors at 0 to 1920 and 1920 to 3840, x 1920 belongs to the second. A point outside them
// all gets the primary monitor.
ScreenRect X11ScreenInfo::monitor_at(ScreenPoint point) const {
  if (randr_ && !monitors_refused_) {
    XcbReply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(connection_, xcb_randr_get_monitors(connection_, screen_->root, 1), nullptr));
    if (reply)
      for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t* m = it.data;
        if (point.x >= m->x && point.y >= m->y && point.x < m->x + int32_t(m->width) &&
            point.y < m->y + int32_t(m->height))
          return ScreenRect{m->x, m->y, m->x + int32_t(m->width), m->y + int32_t(m->height)};
      }
  }
  return primary_monitor();
}

// Returns true for the events it consumes. A changed resource property is read again at once.
bool X11ScreenInfo::handle_event(const xcb_generic_event_t* event) {
  const uint8_t type = event->response_type & 0x7f;
  if (type == XCB_PROPERTY_NOTIFY) {
    const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (e->window != screen_->root || e->atom != XCB_ATOM_RESOURCE_MANAGER) return false;
    read_dpi(xcb_get_property(connection_, 0, screen_->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 20));
    return true;
  }
  const bool resized = type == XCB_CONFIGURE_NOTIFY &&
                       reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == screen_->root;
  const bool randr_changed = randr_ && (type == randr_first_event_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                                        type == randr_first_event_ + XCB_RANDR_NOTIFY);
  if (!resized && !randr_changed) return false;
  // Only marked stale, so a burst of change events costs a single query at the next use.
  monitor_known_ = false;
  return true;
}

}  // namespace win32
