// The X11 driver's event loop: reading events, turning them into the sink's raw input, and
// sleeping in poll() on the connection, the tray's descriptor and the wake-up pipe.
#include <poll.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "driver/x11/x11_driver.h"
#include "driver/x11/x11_keyboard.h"
#include "driver/x11/x11_tray.h"
#include "driver/x11/x11_wm_hints.h"

namespace win32 {
namespace {

// Mode values of a focus event that a keyboard grab caused by starting or ending. on_focus needs
// them to tell such an event from a real move of the focus.
constexpr uint8_t notify_mode_grab = 1, notify_mode_ungrab = 2;
constexpr uint8_t notify_detail_inferior = 2, notify_detail_pointer = 5;

// The top bit of response_type marks an event sent by another client, such as the window manager.
// With it masked off both forms take the same path: 0x16 and 0x96 both read as 22,
// ConfigureNotify. on_configure tests the bit itself.
uint8_t kind_of(const xcb_generic_event_t* e) { return e->response_type & 0x7F; }

}  // namespace

// XCB_CURRENT_TIME is a placeholder, not a moment, so it must not replace a real server time in
// last_time_.
void X11Driver::note_time(xcb_timestamp_t time) {
  if (time != XCB_CURRENT_TIME) last_time_ = time;
}

// Reports a broken connection once. An xcb connection error is permanent, so lost_ latches: the
// first call to see it prints, clears the grab flags and tells the sink, and later calls return
// false at once.
bool X11Driver::check_connection() {
  if (lost_) return false;
  int error = xcb_connection_has_error(connection_.get());
  if (!error) return true;
  // Set before the sink is called, so that a call back into the driver from input_display_lost
  // stops at the first test and does not report again.
  lost_ = true;
  std::string reason = "lost the connection to the X display \"" + display_name_ + "\"";
  reason += error == XCB_CONN_CLOSED_EXT_NOTSUPPORTED || error == XCB_CONN_CLOSED_REQ_LEN_EXCEED
                ? " (the server refused a request)"
                : " (the X server closed or crashed)";
  std::fprintf(stderr, "vistrel: %s\n", reason.c_str());
  // With the server gone there is no grab left to give up, so the flags are cleared without
  // sending a request.
  for (auto& [id, s] : surfaces_) s->grabbing = false;
  if (sink_) sink_->input_display_lost(reason);
  return false;
}

// Tells the sink about queued grab losses. Each id is looked up just before its call, so a surface
// destroyed since it was queued, even by the handler for an earlier id, is skipped.
bool X11Driver::deliver_pending() {
  std::vector<SurfaceId> lost;
  // The swap leaves the member empty, so a loss queued by a handler goes into a fresh list, not
  // the one being walked, and waits for a later call.
  lost.swap(pending_grab_lost_);
  bool delivered = false;
  for (SurfaceId id : lost)
    if (find(id) && sink_) {
      sink_->input_grab_lost(id);
      delivered = true;
    }
  return delivered;
}

// Dispatches without blocking until a pass finds both the driver's own queue and xcb empty. The
// result says whether anything was delivered, which is what lets wait_events return.
bool X11Driver::drain_events() {
  xcb_connection_t* c = connection_.get();
  bool delivered = deliver_pending();
  for (;;) {
    std::vector<Event> batch;
    // Events set aside by wait_events left xcb before those it still holds, so they go first to
    // keep the server's order.
    while (!pending_events_.empty()) {
      batch.push_back(std::move(pending_events_.front()));
      pending_events_.pop_front();
    }
    while (Event e{xcb_poll_for_event(c)}) batch.push_back(std::move(e));
    if (batch.empty()) break;
    // Motions over windows A, A, B, then a key, then A deliver the second A, B, the key and the
    // last A. Another window or another kind of event ends a run, so motion keeps its order
    // relative to clicks and keys.
    for (size_t i = 0; i < batch.size(); ++i) {
      const xcb_generic_event_t* e = batch[i].get();
      // Only the last of a run of motions over one window matters; the rest would make the
      // layer repaint for positions the pointer has already left.
      if (kind_of(e) == XCB_MOTION_NOTIFY && i + 1 < batch.size() && kind_of(batch[i + 1].get()) == XCB_MOTION_NOTIFY &&
          reinterpret_cast<const xcb_motion_notify_event_t*>(e)->event ==
              reinterpret_cast<const xcb_motion_notify_event_t*>(batch[i + 1].get())->event)
        continue;
      // The compound assignment runs dispatch every time; a short-circuiting || would drop the
      // rest of the batch after the first delivery.
      delivered |= dispatch(e);
    }
    delivered |= deliver_pending();
  }
  return delivered;
}

// Blocks until something was delivered or a wake-up, the tray or a timer needs attention; false
// means the connection is lost or poll() failed. Each pass drains, then flushes, then sleeps, and
// that order keeps it from sleeping on events already read.
bool X11Driver::wait_events() {
  if (!check_connection()) return false;
  xcb_connection_t* c = connection_.get();
  for (;;) {
    bool delivered = drain_events();
    if (!check_connection()) return false;
    if (delivered) return true;
    for (auto& [id, s] : surfaces_)
      if (s->backing) s->backing->release_idle_memory();
    // Requests still in xcb's output buffer would not reach the server during the sleep, and the
    // event being waited for might depend on them.
    xcb_flush(c);
    // Releasing waits for the server, and whatever event came in meanwhile has been read
    // off the socket already: poll() would sleep on it until the next one arrived.
    if (Event e{xcb_poll_for_queued_event(c)}) {
      // The event cannot be put back into xcb. drain_events reads pending_events_ first, so it
      // stays ahead of the events queued behind it.
      pending_events_.push_back(std::move(e));
      continue;
    }
    pollfd fds[3] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wake_pipe_.fd(), POLLIN, 0}, {-1, POLLIN, 0}};
    nfds_t count = 2;
    if (int fd = tray_->poll_fd(); fd >= 0) {
      fds[2].fd = fd;
      count = 3;
    }
    int timeout = tray_->next_timeout_ms();
    int ready = ::poll(fds, count, timeout < 0 ? -1 : timeout);
    // A signal is no failure: the revents fields are still zero from their initialisation, so
    // unless a timer is due the loop simply goes round again.
    if (ready < 0 && errno != EINTR) {
      std::perror("vistrel: waiting for X events failed");
      return false;
    }
    bool woken = false;
    if (ready > 0 && (fds[1].revents & POLLIN)) {
      // Undrained, the pipe would stay readable and every later poll() would return at once.
      wake_pipe_.drain();
      woken = true;
    }
    // poll() reports a hang-up or error without being asked, so these must reach the tray too;
    // ignored, they would end each sleep immediately.
    if (count == 3 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
      tray_->process_fd();
      woken = true;
    }
    // The timer is asked again because poll() may have returned early, say 20 ms into a 500 ms
    // timeout, when nothing is due yet.
    if (timeout >= 0 && tray_->next_timeout_ms() == 0) {
      tray_->process_timers();
      woken = true;
    }
    if (fds[0].revents & (POLLHUP | POLLERR)) {
      // Reading makes xcb notice the closed socket and mark the connection broken.
      Event e{xcb_poll_for_event(c)};
      if (e) pending_events_.push_back(std::move(e));
    }
    if (!check_connection()) return false;
    // These wake-ups end the wait even if no X event is delivered. X events alone go round the
    // loop and end it only if drain_events delivers something.
    if (woken) {
      drain_events();
      return check_connection();
    }
  }
}

// Non-blocking counterpart of wait_events. It runs a due timer but reads neither the tray's
// descriptor nor the wake-up pipe, so those stay readable for the next wait.
void X11Driver::poll_events() {
  if (!check_connection()) return;
  drain_events();
  if (tray_->next_timeout_ms() == 0) tray_->process_timers();
  check_connection();
}

void X11Driver::wake() {
  wake_pipe_.wake();
}

// Routes one event; true means something was delivered. The time is noted before any handler runs,
// then the tray, the keyboard and the screen info may each consume the event, and what remains
// goes to the surfaces by kind.
bool X11Driver::dispatch(const xcb_generic_event_t* event) {
  uint8_t kind = kind_of(event);
  if (kind == 0) {
    on_error(reinterpret_cast<const xcb_generic_error_t*>(event));
    return false;
  }
  switch (kind) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
      // Key, button and motion events share one layout with the time in the same place, so one
      // cast serves all five.
      note_time(reinterpret_cast<const xcb_button_press_event_t*>(event)->time);
      break;
    case XCB_PROPERTY_NOTIFY:
      note_time(reinterpret_cast<const xcb_property_notify_event_t*>(event)->time);
      break;
    default:
      break;
  }
  if (tray_->handle_event(event)) return true;
  // Keymap and screen changes only update state that later calls read, so unlike a tray event they
  // do not count as delivered.
  if (keyboard_ && keyboard_->handle_event(event)) return false;
  if (screen_info_.handle_event(event)) return false;
  switch (kind) {
    case XCB_EXPOSE: {
      const auto* e = reinterpret_cast<const xcb_expose_event_t*>(event);
      if (Surface* s = find_window(e->window))
        s->backing->redraw({e->x, e->y, e->x + int32_t(e->width), e->y + int32_t(e->height)});
      // count is the number of Expose events still to follow in the series: counts 2, 1, 0 redraw
      // three times but flush once.
      if (e->count == 0) xcb_flush(connection_.get());
      return false;
    }
    case XCB_BUTTON_PRESS:
      return on_button(reinterpret_cast<const xcb_button_press_event_t*>(event), true);
    case XCB_BUTTON_RELEASE:
      return on_button(reinterpret_cast<const xcb_button_press_event_t*>(event), false);
    case XCB_MOTION_NOTIFY:
      return on_motion(reinterpret_cast<const xcb_motion_notify_event_t*>(event));
    case XCB_KEY_PRESS:
      return on_key(reinterpret_cast<const xcb_key_press_event_t*>(event), true);
    case XCB_KEY_RELEASE:
      return on_key(reinterpret_cast<const xcb_key_press_event_t*>(event), false);
    case XCB_FOCUS_IN:
      return on_focus(reinterpret_cast<const xcb_focus_in_event_t*>(event), true);
    case XCB_FOCUS_OUT:
      return on_focus(reinterpret_cast<const xcb_focus_in_event_t*>(event), false);
    case XCB_CLIENT_MESSAGE:
      return on_client_message(reinterpret_cast<const xcb_client_message_event_t*>(event));
    case XCB_PROPERTY_NOTIFY:
      return on_property(reinterpret_cast<const xcb_property_notify_event_t*>(event));
    case XCB_CONFIGURE_NOTIFY:
      return on_configure(reinterpret_cast<const xcb_configure_notify_event_t*>(event));
    case XCB_MAP_NOTIFY:
      return on_map(reinterpret_cast<const xcb_map_notify_event_t*>(event));
    case XCB_UNMAP_NOTIFY:
      return on_unmap(reinterpret_cast<const xcb_unmap_notify_event_t*>(event));
    default:
      return false;
  }
}

// Picks the surface for a pointer event, a grabbing popup before the window named in it, and gives
// the position relative to that surface and to the root. With the menu's client area at 300,200, a
// press at root 250,220 on another window becomes local -50,20. The result may be null.
X11Driver::Surface* X11Driver::pointer_target(xcb_window_t window, int16_t event_x, int16_t event_y, int16_t root_x,
                                              int16_t root_y, ScreenPoint& local, ScreenPoint& screen) {
  Surface* popup = grabbing_popup();
  Surface* s = popup ? popup : find_window(window);
  screen = {root_x, root_y};
  local = {event_x, event_y};
  // Under the grab a press elsewhere still belongs to the menu, in the menu's coordinates,
  // so that the layer can tell it lies outside and close the menu.
  if (popup && window != popup->window)
    local = {screen.x - popup->params.client.left, screen.y - popup->params.client.top};
  return s;
}

bool X11Driver::on_button(const xcb_button_press_event_t* e, bool pressed) {
  MouseButton button;
  switch (e->detail) {
    case XCB_BUTTON_INDEX_1:
      button = MouseButton::left;
      break;
    case XCB_BUTTON_INDEX_2:
      button = MouseButton::middle;
      break;
    case XCB_BUTTON_INDEX_3:
      button = MouseButton::right;
      break;
    default:
      return false;  // wheel steps and extra buttons mean nothing to the layer
  }
  ScreenPoint local, screen;
  Surface* s = pointer_target(e->event, e->event_x, e->event_y, e->root_x, e->root_y, local, screen);
  if (!s || !sink_) return false;
  sink_->input_button(s->id, local, screen, button, pressed, e->time);
  return true;
}

bool X11Driver::on_motion(const xcb_motion_notify_event_t* e) {
  ScreenPoint local, screen;
  Surface* s = pointer_target(e->event, e->event_x, e->event_y, e->root_x, e->root_y, local, screen);
  if (!s || !sink_) return false;
  sink_->input_motion(s->id, local, screen, e->time);
  return true;
}

// A grabbing menu gets the keys whichever window the event names. The first key to reach
// translate() also sets up the keyboard, so it takes longer than the rest.
bool X11Driver::on_key(const xcb_key_press_event_t* e, bool pressed) {
  Surface* popup = grabbing_popup();
  Surface* s = popup ? popup : find_window(e->event);
  if (!s || !sink_ || !keyboard_) return false;
  KeyTranslation t = keyboard_->translate(e->detail);
  sink_->input_key(s->id, t.key, t.text, pressed, e->time);
  return true;
}

// Menus and top-level windows follow opposite rules: an ungrab is the one event that matters to a
// grabbing menu, while for a top-level window grab and ungrab are noise.
bool X11Driver::on_focus(const xcb_focus_in_event_t* e, bool focused) {
  Surface* s = find_window(e->event);
  if (!s || !sink_) return false;
  if (s->params.kind == SurfaceKind::popup_menu) {
    // The keyboard grab ended without our asking: something took the input away.
    if (!focused && s->grabbing && e->mode == notify_mode_ungrab) {
      // The driver's own state is settled before the sink is told, and s is not used afterwards,
      // so the handler may act on the surface.
      release_grab(*s);
      sink_->input_grab_lost(s->id);
      return true;
    }
    return false;
  }
  // Focus moving for a grab (our own menu's included) or between the window and the
  // pointer's child is no change of the active window.
  if (e->mode == notify_mode_grab || e->mode == notify_mode_ungrab) return false;
  if (e->detail == notify_detail_inferior || e->detail == notify_detail_pointer) return false;
  if (s->params.kind != SurfaceKind::top_level) return false;
  sink_->input_focus(s->id, focused);
  return true;
}

bool X11Driver::on_client_message(const xcb_client_message_event_t* e) {
  if (e->type != atoms_.WM_PROTOCOLS || e->format != 32) return false;
  Surface* s = find_window(e->window);
  if (!s) return false;
  xcb_atom_t protocol = e->data.data32[0];
  if (protocol == atoms_.NET_WM_PING) {
    // A ping is answered by sending the same message to the root window. The copy keeps the data
    // words by which the window manager matches the answer; only the type and the target are
    // rewritten.
    xcb_client_message_event_t reply = *e;
    reply.response_type = XCB_CLIENT_MESSAGE;
    reply.window = screen_->root;
    xcb_send_event(connection_.get(), 0, screen_->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&reply));
    xcb_flush(connection_.get());
    return false;
  }
  if (protocol == atoms_.WM_DELETE_WINDOW && sink_) {
    // The second data word of a WM_PROTOCOLS message carries its timestamp.
    note_time(e->data.data32[1]);
    sink_->input_close_requested(s->id);
    return true;
  }
  return false;
}

bool X11Driver::on_property(const xcb_property_notify_event_t* e) {
  Surface* s = find_window(e->window);
  if (!s || s->params.kind != SurfaceKind::top_level) return false;
  if (e->atom == atoms_.WM_STATE || e->atom == atoms_.NET_WM_STATE) return refresh_wm_state(*s);
  if (e->atom == atoms_.NET_FRAME_EXTENTS) refresh_frame_extents(*s);
  return false;
}

// Reads the window manager's view of the window and reports only what differs from s.requested, so
// a minimise the program asked for is recorded but not sent back to it. Both properties are
// requested before either reply is awaited, which saves a round trip.
bool X11Driver::refresh_wm_state(Surface& s) {
  xcb_connection_t* c = connection_.get();
  auto wm_state_cookie = xcb_get_property(c, 0, s.window, atoms_.WM_STATE, atoms_.WM_STATE, 0, 2);
  auto net_state_cookie = xcb_get_property(c, 0, s.window, atoms_.NET_WM_STATE, XCB_ATOM_ATOM, 0, 64);
  XcbReply<xcb_get_property_reply_t> wm_state(xcb_get_property_reply(c, wm_state_cookie, nullptr));
  XcbReply<xcb_get_property_reply_t> net_state(xcb_get_property_reply(c, net_state_cookie, nullptr));
  bool hidden = false;
  if (net_state && net_state->format == 32) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(net_state.get()));
    int count = xcb_get_property_value_length(net_state.get()) / 4;
    for (int i = 0; i < count; ++i) hidden |= atoms[i] == atoms_.NET_WM_STATE_HIDDEN;
  }
  // If the WM_STATE request fails, the old state stands and the comparison below finds no change.
  ShowState now = s.observed;
  if (wm_state && wm_state->format == 32 && xcb_get_property_value_length(wm_state.get()) >= 4) {
    uint32_t value = *static_cast<const uint32_t*>(xcb_get_property_value(wm_state.get()));
    now = value == WM_STATE_ICONIC ? ShowState::minimized
          : value == WM_STATE_NORMAL ? (hidden ? ShowState::minimized : ShowState::normal)
                                     : ShowState::hidden;
  } else if (wm_state) {
    // No WM_STATE at all: the window manager has withdrawn the window, or there is none.
    now = hidden ? ShowState::minimized : ShowState::hidden;
  }
  ShowState before = s.observed;
  // Stored before any return, so the second of two property events for one change finds now equal
  // to before and reports nothing.
  s.observed = now;
  if (now == before || s.requested == ShowState::hidden || !sink_) return false;
  if (now == ShowState::minimized && s.requested != ShowState::minimized) {
    // requested follows what happened on the desktop; without that the later return to normal
    // would not be recognised as a restore.
    s.requested = ShowState::minimized;
    s.activate_when_mapped = false;
    sink_->input_minimized(s.id);
    return true;
  }
  if (now == ShowState::normal && s.requested == ShowState::minimized) {
    s.requested = ShowState::normal;
    sink_->input_restored(s.id);
    return true;
  }
  return false;
}

void X11Driver::refresh_frame_extents(Surface& s) {
  xcb_connection_t* c = connection_.get();
  XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, s.window, atoms_.NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 0, 4), nullptr));
  // Four 32-bit values make 16 bytes. A missing or shorter property leaves the earlier extents and
  // have_extents as they were.
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16) return;
  const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  s.extents = {int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3])};
  s.have_extents = true;
}

bool X11Driver::on_configure(const xcb_configure_notify_event_t* e) {
  Surface* s = find_window(e->window);
  if (!s || e->event != e->window || s->params.kind != SurfaceKind::top_level) return false;
  ScreenPoint client{e->x, e->y};
  // Only the window manager's synthetic notice is in root coordinates; a real one is
  // relative to the frame the window was reparented into.
  if (!(e->response_type & 0x80)) {
    xcb_connection_t* c = connection_.get();
    XcbReply<xcb_translate_coordinates_reply_t> r(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, s->window, screen_->root, 0, 0), nullptr));
    if (!r) return false;
    client = {r->dst_x, r->dst_y};
  }
  return report_frame_position(*s, client);
}

// Derives the frame's corner from the client's and shifts both stored rectangles by the
// difference, keeping their sizes. A client at 105,130 with extents left 5 and top 30 puts the
// frame at 100,100; if 80,100 was stored, both move 20 to the right. An unchanged corner reports
// nothing.
bool X11Driver::report_frame_position(Surface& s, ScreenPoint client_on_root) {
  if (!s.have_extents) refresh_frame_extents(s);
  if (!s.have_extents || s.observed == ShowState::hidden || !sink_) return false;
  ScreenPoint frame{client_on_root.x - s.extents.left, client_on_root.y - s.extents.top};
  int32_t dx = frame.x - s.params.frame.left, dy = frame.y - s.params.frame.top;
  if (dx == 0 && dy == 0) return false;
  for (ScreenRect* r : {&s.params.frame, &s.params.client}) {
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
  }
  sink_->input_moved(s.id, frame);
  return true;
}

bool X11Driver::on_map(const xcb_map_notify_event_t* e) {
  Surface* s = find_window(e->window);
  if (!s || e->event != e->window) return false;
  if (s->params.kind == SurfaceKind::top_level && s->activate_when_mapped && s->requested == ShowState::normal) {
    // The window manager manages a window before mapping it; asking for activation any
    // earlier would be a request about a window it does not know yet.
    send_active_window(*s);
    xcb_flush(connection_.get());
  }
  return false;
}

// The server ends a grab when its window stops being viewable, so an unmapped menu has to give up
// its own record of the grab as well.
bool X11Driver::on_unmap(const xcb_unmap_notify_event_t* e) {
  Surface* s = find_window(e->window);
  if (!s || e->event != e->window || !s->grabbing || !sink_) return false;
  release_grab(*s);
  sink_->input_grab_lost(s->id);
  return true;
}

// Errors of unchecked requests arrive through the event queue, after the call that caused them has
// returned, so they can only be logged, with the request's major and minor opcode.
void X11Driver::on_error(const xcb_generic_error_t* e) {
  // A window the window manager or we destroyed a moment ago can still be named by a
  // request in flight; that is a race, not a fault.
  if (e->error_code == XCB_WINDOW) return;
  std::fprintf(stderr, "vistrel: the X server reported error %u for request %u.%u\n", unsigned(e->error_code),
               unsigned(e->major_code), unsigned(e->minor_code));
}

}  // namespace win32
