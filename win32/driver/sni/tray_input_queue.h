// Input on the notification icons, held until the back ends are done with the event or bus
// message that brought it: the layer may answer it by removing the icon or by running a
// modal menu loop that re-enters the driver.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "driver/driver.h"

namespace win32 {

class TrayInputQueue {
 public:
  void push_input(TrayIconId icon, TrayInput event, ScreenPoint anchor, uint32_t time_ms);
  // The end of the host's menu for the icon; `chosen` as TraySignals::tray_menu_done has it.
  void push_menu_done(TrayIconId icon, int chosen);
  // What is still queued for an icon must not reach the layer once the icon is gone.
  void forget(TrayIconId icon);
  bool empty() const { return pending_.empty(); }

  // Hands the queue to the layer in order, passing over icons `known` no longer has and
  // input that finds no sink; answers whether any reached the layer. The sink and the icons
  // are looked at again for each entry, since delivering one may change both.
  bool deliver(InputSink* const* sink, const std::function<bool(TrayIconId)>& known);

 private:
  struct PendingInput {
    TrayIconId icon;
    TrayInput event;
    ScreenPoint anchor;
    uint32_t time_ms;
    bool menu_done = false;
    int chosen = -1;
  };
  std::deque<PendingInput> pending_;
};

}  // namespace win32
