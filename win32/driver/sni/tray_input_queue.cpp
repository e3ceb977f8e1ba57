/*
 * Keeps input and menu endings in one first-in, first-out queue, so that a menu's end stays in
 * order with the input around it.
 */
#include "driver/sni/tray_input_queue.h"

#include <deque>

namespace win32 {

void TrayInputQueue::push_input(TrayIconId icon, TrayInput event, ScreenPoint anchor, uint32_t time_ms) {
  pending_.push_back(PendingInput{icon, event, anchor, time_ms});
}

void TrayInputQueue::push_menu_done(TrayIconId icon, int chosen) {
  // The event, anchor and time are fillers: deliver tests menu_done first and passes on just the
  // icon and the choice.
  pending_.push_back(PendingInput{icon, TrayInput::menu_request, ScreenPoint{}, 0, true, chosen});
}

void TrayInputQueue::forget(TrayIconId icon) {
  std::erase_if(pending_, [icon](const PendingInput& p) { return p.icon == icon; });
}

bool TrayInputQueue::deliver(InputSink* const* sink, const std::function<bool(TrayIconId)>& known) {
  bool delivered = false;
  while (!pending_.empty()) {
    // Copied and popped before the sink is called, since a re-entrant call may change the queue.
    const PendingInput input = pending_.front();
    pending_.pop_front();
    if (!known(input.icon)) continue;
    InputSink* to = *sink;
    if (!to) continue;
    if (input.menu_done)
      to->input_tray_menu_done(input.icon, input.chosen);
    else
      to->input_tray(input.icon, input.event, input.anchor, input.time_ms);
    delivered = true;
  }
  return delivered;
}

}  // namespace win32
