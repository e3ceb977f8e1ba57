// What the screen looks like to the program: the primary monitor's rectangle (RandR) and
// the DPI (Xft.dpi in the X resources, else the settings manager's Xft/DPI, else the
// screen's physical size). Both are asked for once, in the batch
// of requests the driver sends when the display opens, and again only when the server
// says they changed, so that the layer's many questions cost no round trips.
#pragma once

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <optional>
#include <string_view>

#include "driver/driver.h"

namespace win32 {

// The value of the Xft.dpi resource in a RESOURCE_MANAGER string, if present and sensible.
std::optional<double> parse_xft_dpi(std::string_view resources);
// Pixels per inch from a size in pixels and millimetres, rounded to a whole number as
// toolkits do (whole millimetres make the exact quotient slightly off); 0 when unknown.
int dpi_from_size(int pixels, int millimetres);
int round_dpi(double dpi);

class X11ScreenInfo {
 public:
  X11ScreenInfo(xcb_connection_t* connection, const xcb_screen_t* screen);

  // Sends what needs no extension: the root's resources, and the question whether RandR is
  // there. Nothing is waited for.
  void send_first();
  // Sends the RandR requests, once the answer about the extension is on its way, and
  // subscribes to RandR's changes. Nothing is waited for but that answer.
  void send_second();
  // Collects the answers to both.
  void receive();

  // The primary monitor, else the first, else the whole screen.
  ScreenRect primary_monitor() const;
  // The monitor that holds the point, else the primary one. Asked afresh each time: only an
  // opening menu asks.
  ScreenRect monitor_at(ScreenPoint point) const;
  // Xft.dpi, else the settings manager's, else the screen's height in pixels over its
  // height in millimetres, else 96.
  int dpi() const { return dpi_; }
  // The settings manager's Xft/DPI, read when the display opened; it counts when the X
  // resources name none.
  void set_settings_dpi(std::optional<double> dpi);

  // Follows a change of RESOURCE_MANAGER on the root, of the screen's size or of RandR's
  // configuration; answers true when the event was one of those.
  bool handle_event(const xcb_generic_event_t* event);

 private:
  void read_dpi(xcb_get_property_cookie_t cookie);
  std::optional<ScreenRect> read_monitors(xcb_randr_get_monitors_cookie_t cookie) const;

  xcb_connection_t* connection_;
  const xcb_screen_t* screen_;
  xcb_get_property_cookie_t resources_{};
  xcb_randr_get_monitors_cookie_t monitors_{};
  uint8_t randr_first_event_ = 0;
  bool randr_ = false;
  bool monitors_refused_ = false;
  int dpi_ = 96;
  bool dpi_from_resources_ = false;
  std::optional<double> settings_dpi_;
  // Asked again at the next question after the server reports a change.
  mutable ScreenRect monitor_{};
  mutable bool monitor_known_ = false;
};

}  // namespace win32
