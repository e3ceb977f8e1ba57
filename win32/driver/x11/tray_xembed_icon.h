// One icon docked in an XEmbed system tray: its window, how it is drawn at the size the
// tray gives it, its clicks, its keyboard menu key and its tooltip.
#pragma once

#include <xcb/xcb.h>

#include <optional>
#include <string>

#include "driver/driver.h"
#include "driver/x11/tray_atoms.h"
#include "driver/x11/tray_click.h"
#include "driver/sni/tray_signals.h"
#include "driver/x11/tray_tooltip.h"
#include "driver/x11/tray_xcb_owners.h"

namespace win32 {

// How long the pointer rests on the icon before its tooltip shows (and the rest is reported
// as hover).
constexpr uint64_t tray_tooltip_delay_ms = 600;

// The visual the tray asked its icons to use, or the screen's default one.
struct TrayVisual {
  xcb_visualid_t visual = 0;
  uint8_t depth = 0;
  xcb_colormap_t colormap = 0;  // 0: the parent's
  bool argb = false;
};

struct XembedContext {
  xcb_connection_t* connection;
  xcb_screen_t* screen;
  const TrayAtoms& atoms;
  TraySignals& signals;
  int32_t preferred_size;
  uint32_t double_click_ms;
};

class XembedIcon {
 public:
  // Creates the icon window and asks the tray that owns the selection (`owner`) to dock it.
  XembedIcon(const XembedContext& context, TrayIconId id, const TrayVisual& visual, xcb_window_t owner,
             const IconImage& image, const std::u16string& tooltip);
  ~XembedIcon();
  XembedIcon(const XembedIcon&) = delete;
  XembedIcon& operator=(const XembedIcon&) = delete;

  void update(const IconImage& image, const std::u16string& tooltip);
  void set_double_click_ms(uint32_t ms) { clicks_.set_double_click_ms(ms); }
  xcb_window_t window() const { return window_.id(); }
  const IconImage& image() const { return image_; }
  const std::u16string& tooltip() const { return tooltip_; }

  bool handle_event(const xcb_generic_event_t* event);
  // Milliseconds until the tooltip is due, or -1.
  int next_timeout_ms(uint64_t now) const;
  void process_timers(uint64_t now);

 private:
  void set_name_properties();
  void draw();
  void on_button(const xcb_button_press_event_t* e, bool pressed);
  void on_key(const xcb_key_press_event_t* e);
  // Where an event on the icon happened on the screen: the point itself when it lies on
  // the icon (a real click), else the icon's centre (a key, or an event sent by another
  // client with the pointer elsewhere). The program opens its menu there.
  ScreenPoint anchor_of(int16_t event_x, int16_t event_y, ScreenPoint root);
  void arm_tooltip(ScreenPoint pointer);
  void cancel_tooltip();
  void show_tooltip();

  XembedContext context_;
  TrayIconId id_;
  TrayVisual visual_;
  IconImage image_;
  std::u16string tooltip_;
  int32_t width_;
  int32_t height_;
  TrayClickTracker clicks_;
  // When the pointer has rested long enough for the tooltip, and where it rests.
  std::optional<uint64_t> tooltip_due_;
  ScreenPoint rest_point_;
  // After a click the tooltip stays away until the pointer leaves, as the platform does.
  bool tooltip_suppressed_ = false;
  TrayTooltip tooltip_window_;
  XcbResource window_;
  XcbResource gc_;
};

}  // namespace win32
