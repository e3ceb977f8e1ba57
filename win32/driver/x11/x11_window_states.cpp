// Showing, hiding, iconifying and activating the driver's windows, and the input grab a
// popup menu holds while it is open.
#include <chrono>
#include <cstdio>
#include <thread>

#include "driver/x11/x11_driver.h"
#include "driver/x11/x11_wm_hints.h"

namespace win32 {
namespace {

constexpr uint32_t net_wm_source_application = 1;
// With 40 attempts and a 5 ms pause before each but the first, an opening menu blocks its thread
// for at most 39 pauses, about 195 ms, plus the round trips.
constexpr int grab_attempts = 40;
constexpr auto grab_retry_delay = std::chrono::milliseconds(5);

}  // namespace

// An unknown surface, or a driver whose lost_ is set, makes this a no-op. Surfaces other than
// top-level ones know only shown and hidden, and activate_it does not reach them. The helpers
// merely queue their requests, hence the flush at the end.
void X11Driver::show(SurfaceId surface, ShowState state, bool activate_it) {
  Surface* s = find(surface);
  if (!s || lost_) return;
  if (s->params.kind == SurfaceKind::top_level)
    show_top_level(*s, state, activate_it);
  else
    show_override(*s, state != ShowState::hidden);
  xcb_flush(connection_.get());
}

// Works from the difference between the previous request and the new one: a hidden window needs
// WM_HINTS and a map, while one already handed to the window manager is iconified by a message.
void X11Driver::show_top_level(Surface& s, ShowState state, bool activate_it) {
  xcb_connection_t* c = connection_.get();
  ShowState before = s.requested;
  s.requested = state;
  switch (state) {
    case ShowState::hidden:
      if (before != ShowState::hidden) withdraw(s);
      break;
    case ShowState::normal:
      // The window manager takes the initial state from WM_HINTS when a withdrawn window is
      // mapped, so a hint left iconic by an earlier minimized show must be overwritten before the
      // map.
      if (before == ShowState::hidden) set_wm_hints(c, s.window, false, leader_);
      // Mapping an iconic window is how a client asks for it back.
      xcb_map_window(c, s.window);
      if (activate_it) {
        // The map above is only a request. Until the window is observed as normal, the wish to
        // activate is kept in a flag instead of being sent too early.
        if (s.observed == ShowState::normal)
          send_active_window(s);
        else
          s.activate_when_mapped = true;
      }
      break;
    case ShowState::minimized:
      if (before == ShowState::hidden) {
        set_wm_hints(c, s.window, true, leader_);
        xcb_map_window(c, s.window);
      } else if (s.observed != ShowState::minimized) {
        // Once a window is managed, WM_HINTS no longer decides its state; ICCCM has the client ask
        // for iconification with this message to the root.
        uint32_t data[5] = {WM_STATE_ICONIC, 0, 0, 0, 0};
        send_to_root(s.window, atoms_.WM_CHANGE_STATE, data);
      }
      // Drops an activation still waiting from an earlier show, which would otherwise contradict
      // the minimizing.
      s.activate_when_mapped = false;
      break;
  }
}

void X11Driver::withdraw(Surface& s) {
  xcb_connection_t* c = connection_.get();
  s.activate_when_mapped = false;
  xcb_unmap_window(c, s.window);
  // An iconic window is already unmapped, so the real unmap tells the window manager
  // nothing; the synthetic one on the root is how it learns that the window is withdrawn.
  // xcb_send_event always sends 32 bytes, more than the event's structure holds.
  alignas(xcb_unmap_notify_event_t) char bytes[32] = {};
  auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(bytes);
  e->response_type = XCB_UNMAP_NOTIFY;
  e->event = screen_->root;
  e->window = s.window;
  e->from_configure = 0;
  xcb_send_event(c, 0, screen_->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 bytes);
}

void X11Driver::show_override(Surface& s, bool visible) {
  xcb_connection_t* c = connection_.get();
  if (!visible) {
    // The grab goes first, so that input is not left directed at a window that is about to vanish.
    if (s.grabbing) release_grab(s);
    s.requested = ShowState::hidden;
    xcb_unmap_window(c, s.window);
    return;
  }
  // Must be read before requested is overwritten. Showing an open menu again raises it but does
  // not grab a second time.
  bool was_hidden = s.requested == ShowState::hidden;
  s.requested = ShowState::normal;
  uint32_t above[] = {XCB_STACK_MODE_ABOVE};
  xcb_configure_window(c, s.window, XCB_CONFIG_WINDOW_STACK_MODE, above);
  xcb_map_window(c, s.window);
  // The grab follows the map because the server refuses one on a window that is not viewable. A
  // failure is queued by surface id in pending_grab_lost_, not reported from inside this call.
  if (s.params.kind == SurfaceKind::popup_menu && was_hidden && !grab_input(s)) pending_grab_lost_.push_back(s.id);
}

// The pointer decides the result and the keyboard is optional. Each pass asks only for the grab
// still missing and waits for the server's answer.
bool X11Driver::grab_input(Surface& s) {
  xcb_connection_t* c = connection_.get();
  xcb_timestamp_t time = last_time_;
  constexpr uint16_t pointer_events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                      XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                                      XCB_EVENT_MASK_LEAVE_WINDOW;
  bool pointer = false, keyboard = false;
  // Another client (the tray host, the window manager) may still hold a grab from the
  // click that opened the menu; it lets go within moments.
  for (int attempt = 0; attempt < grab_attempts && !(pointer && keyboard); ++attempt) {
    if (attempt) std::this_thread::sleep_for(grab_retry_delay);
    if (!pointer) {
      XcbReply<xcb_grab_pointer_reply_t> r(xcb_grab_pointer_reply(
          c,
          xcb_grab_pointer(c, 1, s.window, pointer_events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                           XCB_NONE, time),
          nullptr));
      // The server rejects a time older than the last grab or ahead of its own clock. The next
      // request, for the keyboard too, then uses the current time.
      if (r && r->status == XCB_GRAB_STATUS_INVALID_TIME) time = XCB_CURRENT_TIME;
      pointer = r && r->status == XCB_GRAB_STATUS_SUCCESS;
      // Only a grab held elsewhere or a rejected time is worth another pass. No reply, or any
      // other status, ends the loop at once.
      if (!r || (r->status != XCB_GRAB_STATUS_SUCCESS && r->status != XCB_GRAB_STATUS_ALREADY_GRABBED &&
                 r->status != XCB_GRAB_STATUS_INVALID_TIME))
        break;
    }
    if (!keyboard) {
      XcbReply<xcb_grab_keyboard_reply_t> r(xcb_grab_keyboard_reply(
          c, xcb_grab_keyboard(c, 1, s.window, time, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr));
      if (r && r->status == XCB_GRAB_STATUS_INVALID_TIME) time = XCB_CURRENT_TIME;
      keyboard = r && r->status == XCB_GRAB_STATUS_SUCCESS;
    }
  }
  s.grabbing = pointer;
  if (pointer && !keyboard)
    std::fprintf(stderr, "vistrel: another program holds the keyboard; the menu answers the mouse only\n");
  if (!pointer) {
    // The keyboard may have been won in a pass where the pointer was still busy. Keeping it would
    // take keys away from other programs with no menu open.
    if (keyboard) xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    std::fprintf(stderr, "vistrel: another program holds the pointer; the menu is closed again\n");
  }
  return pointer;
}

void X11Driver::release_grab(Surface& s) {
  xcb_connection_t* c = connection_.get();
  s.grabbing = false;
  xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
  xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
}

// Hidden and non-top-level surfaces are ignored. An iconic window is not restored here; the
// request waits in activate_when_mapped.
void X11Driver::activate(SurfaceId surface) {
  Surface* s = find(surface);
  if (!s || lost_ || s->params.kind != SurfaceKind::top_level || s->requested == ShowState::hidden) return;
  if (s->observed == ShowState::normal)
    send_active_window(*s);
  else
    s->activate_when_mapped = true;
  xcb_flush(connection_.get());
}

void X11Driver::send_active_window(Surface& s) {
  s.activate_when_mapped = false;
  // EWMH order: the source (1 for an ordinary application), the time of the user's action, and the
  // requestor's own active window, here none.
  uint32_t data[5] = {net_wm_source_application, server_time(), XCB_NONE, 0, 0};
  send_to_root(s.window, atoms_.NET_ACTIVE_WINDOW, data);
}

void X11Driver::send_to_root(xcb_window_t window, xcb_atom_t type, const uint32_t (&data)[5]) {
  xcb_client_message_event_t e{};
  e.response_type = XCB_CLIENT_MESSAGE;
  e.format = 32;
  e.window = window;
  e.type = type;
  for (int i = 0; i < 5; ++i) e.data.data32[i] = data[i];
  // Sent to the root with the substructure masks, the message reaches the window manager, which
  // selects those events there.
  xcb_send_event(connection_.get(), 0, screen_->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&e));
}

// May block, but only while no time is known. If the connection fails, the wait returns null and
// the result is still XCB_CURRENT_TIME.
xcb_timestamp_t X11Driver::server_time() {
  if (last_time_ != XCB_CURRENT_TIME) return last_time_;
  // No event has carried a time yet: touching a property of our own window makes the
  // server send one.
  xcb_connection_t* c = connection_.get();
  // Appending zero bytes leaves the name as it is, yet still produces a PropertyNotify. This
  // relies on leader_ selecting property changes.
  xcb_change_property(c, XCB_PROP_MODE_APPEND, leader_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
  xcb_flush(c);
  while (Event event{xcb_wait_for_event(c)}) {
    const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
    // The mask strips the bit that marks events sent by clients.
    if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY && p->window == leader_) {
      note_time(p->time);
      break;
    }
    // Events that arrive before the awaited one are kept in their order, so that none is lost to
    // the main loop.
    pending_events_.push_back(std::move(event));
  }
  return last_time_;
}

}  // namespace win32
