// The tooltip of an XEmbed icon. The system-tray protocol has none, so the icon draws its
// own: a small override-redirect window of the tooltip type just above (or below) the icon.
#pragma once

#include <xcb/xcb.h>

#include <string>

#include "driver/driver.h"
#include "driver/sni/tray_icon_render.h"
#include "driver/x11/tray_atoms.h"
#include "driver/x11/tray_xcb_owners.h"

namespace win32 {

class TrayTooltip {
 public:
  TrayTooltip(xcb_connection_t* connection, xcb_screen_t* screen, const TrayAtoms& atoms);

  // Shows `text` next to `icon` (screen coordinates), replacing what was shown before.
  void show(const std::string& text, const ScreenRect& icon);
  void hide();
  bool visible() const { return static_cast<bool>(window_); }
  // Answers true for events of the tooltip's window.
  bool handle_event(const xcb_generic_event_t* event);

 private:
  void draw();

  xcb_connection_t* connection_;
  xcb_screen_t* screen_;
  const TrayAtoms& atoms_;
  TrayPixels pixels_;
  // Declared after pixels_ and destroyed first; the GC goes before its window.
  XcbResource window_;
  XcbResource gc_;
};

}  // namespace win32
