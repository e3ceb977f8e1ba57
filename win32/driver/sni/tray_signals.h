// What a driver's icon back ends (StatusNotifierItem, and on X the XEmbed system tray) tell
// the object that chooses between them.
#pragma once

#include <cstdint>
#include <string>

#include "driver/driver.h"

namespace win32 {

class TraySignals {
 public:
  virtual ~TraySignals() = default;
  // A host appeared, went away or was replaced; the chooser asks again which one to use.
  virtual void tray_host_changed() = 0;
  // Input on an icon. `time_ms` is the X server time of the event, or 0 (CurrentTime) when
  // the event did not come from the X server.
  virtual void tray_input(TrayIconId icon, TrayInput event, ScreenPoint anchor, uint32_t time_ms) = 0;
  // The host's menu for the icon closed: `chosen` indexes the items the layer handed over,
  // -1 for none.
  virtual void tray_menu_done(TrayIconId icon, int chosen) = 0;
  // A host handed over a token for the compositor's xdg-activation, for the window the
  // program shows next; only a Wayland display has use for it.
  virtual void tray_activation_token(const std::string& /*token*/) {}
};

}  // namespace win32
