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

std::optional<ScreenRect> crtc_rect(xcb_connection_t* c, xcb_randr_crtc_t crtc, xcb_timestamp_t config_time) {
  if (crtc == XCB_NONE) return std::nullopt;
  XcbReply<xcb_randr_get_crtc_info_reply_t> info(
      xcb_randr_get_crtc_info_reply(c, xcb_randr_get_crtc_info(c, crtc, config_time), nullptr));
  if (!info || info->mode == XCB_NONE || info->width == 0 || info->height == 0) return std::nullopt;
  return ScreenRect{info->x, info->y, info->x + int32_t(info->width), info->y + int32_t(info->height)};
}

}  // namespace

std::optional<double> parse_xft_dpi(std::string_view resources) {
  while (!resources.empty()) {
    size_t end = resources.find('\n');
    std::string_view line = resources.substr(0, end);
    resources = end == std::string_view::npos ? std::string_view() : resources.substr(end + 1);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || trim(line.substr(0, colon)) != "Xft.dpi") continue;
    std::string value(trim(line.substr(colon + 1)));
    char* stop = nullptr;
    double dpi = std::strtod(value.c_str(), &stop);
    if (stop == value.c_str() || *stop != '\0' || !(dpi >= 24.0 && dpi <= 960.0)) return std::nullopt;
    return dpi;
  }
  return std::nullopt;
}

int round_dpi(double dpi) { return int(std::lround(dpi)); }

int dpi_from_size(int pixels, int millimetres) {
  if (pixels <= 0 || millimetres <= 0) return 0;
  return round_dpi(double(pixels) * 25.4 / double(millimetres));
}

ScreenRect query_primary_monitor(xcb_connection_t* c, const xcb_screen_t* screen) {
  ScreenRect whole{0, 0, screen->width_in_pixels, screen->height_in_pixels};
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
  if (!randr || !randr->present) return whole;
  XcbReply<xcb_randr_get_screen_resources_current_reply_t> resources(xcb_randr_get_screen_resources_current_reply(
      c, xcb_randr_get_screen_resources_current(c, screen->root), nullptr));
  if (!resources) return whole;
  xcb_timestamp_t config_time = resources->config_timestamp;

  XcbReply<xcb_randr_get_output_primary_reply_t> primary(
      xcb_randr_get_output_primary_reply(c, xcb_randr_get_output_primary(c, screen->root), nullptr));
  if (primary && primary->output != XCB_NONE) {
    XcbReply<xcb_randr_get_output_info_reply_t> output(xcb_randr_get_output_info_reply(
        c, xcb_randr_get_output_info(c, primary->output, config_time), nullptr));
    if (output)
      if (auto rect = crtc_rect(c, output->crtc, config_time)) return *rect;
  }
  const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(resources.get());
  int count = xcb_randr_get_screen_resources_current_crtcs_length(resources.get());
  for (int i = 0; i < count; ++i)
    if (auto rect = crtc_rect(c, crtcs[i], config_time)) return *rect;
  return whole;
}

int query_dpi(xcb_connection_t* c, const xcb_screen_t* screen, const X11Atoms& atoms) {
  XcbReply<xcb_get_property_reply_t> resources(xcb_get_property_reply(
      c, xcb_get_property(c, 0, screen->root, atoms.RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 20), nullptr));
  if (resources && resources->format == 8) {
    std::string_view text(static_cast<const char*>(xcb_get_property_value(resources.get())),
                          size_t(xcb_get_property_value_length(resources.get())));
    if (auto dpi = parse_xft_dpi(text)) return round_dpi(*dpi);
  }
  if (int dpi = dpi_from_size(screen->height_in_pixels, screen->height_in_millimeters)) return dpi;
  return fallback_dpi;
}

}  // namespace win32
