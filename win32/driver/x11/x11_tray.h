// Notification-area icons on an X server: the freedesktop system tray (XEmbed) and, where a
// watcher with a host exists, StatusNotifierItem over D-Bus. The X11 driver owns the
// connection and the event loop; it hands this object every X event and polls its file
// descriptor, and the object reports icon input through the sink.
#pragma once

#include <xcb/xcb.h>

#include <memory>
#include <string>
#include <vector>

#include "driver/driver.h"

namespace win32 {

class X11Tray {
 public:
  virtual ~X11Tray() = default;

  // Never null; a tray that finds no host keeps waiting for one to start.
  static std::unique_ptr<X11Tray> create(xcb_connection_t* connection, xcb_screen_t* screen, int screen_number,
                                         InputSink** sink);

  virtual bool add(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) = 0;
  virtual void update(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) = 0;
  virtual void remove(TrayIconId icon) = 0;
  // A menu for a host that draws it (Driver::tray_menu_begin and tray_menu_end).
  virtual bool menu_begin(TrayIconId icon, const std::vector<TrayMenuItem>& items) = 0;
  virtual void menu_end(TrayIconId icon) = 0;
  // The double-click time the driver uses for its windows (the desktop's setting), so that
  // a double click on the icon means the same as one in a window. 400 ms until told.
  virtual void set_double_click_time_ms(uint32_t ms) = 0;

  // Answers true when the event belonged to the tray (its windows, the tray selection,
  // MANAGER messages on the root) and was handled.
  virtual bool handle_event(const xcb_generic_event_t* event) = 0;

  // A file descriptor to poll for reading besides the X connection (D-Bus), or -1, and
  // the work to do when it is readable.
  virtual int poll_fd() const = 0;
  virtual void process_fd() = 0;
  // Milliseconds until the tray next needs process_timers (a tooltip delay, a D-Bus
  // timeout), or -1 for none.
  virtual int next_timeout_ms() const = 0;
  virtual void process_timers() = 0;
};

}  // namespace win32
