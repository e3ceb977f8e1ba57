// The Wayland driver's event loop: dispatching what the compositor sent, and sleeping in
// poll() on the connection, the tray's bus and the wake-up pipe. A connection that breaks,
// a protocol error included, is reported once and ends the loop.
#include <poll.h>

#include <cerrno>
#include <cstdio>

#include "driver/wayland/wayland_driver.h"
#include "driver/wayland/wayland_tray.h"

namespace win32 {

bool WaylandDriver::check_connection() {
  if (lost_) return false;
  std::string failure = connection_->failure();
  if (failure.empty()) return true;
  lost_ = true;
  std::string reason = "lost the connection to the Wayland compositor \"" + connection_->name() + "\": " + failure;
  std::fprintf(stderr, "vistrel: %s\n", reason.c_str());
  if (sink_) {
    delivered_ = true;
    sink_->input_display_lost(reason);
  }
  return false;
}

bool WaylandDriver::flush() {
  if (lost_) return false;
  // A full socket is flushed again before the next sleep. A broken one is reported from the
  // next event wait, where the sink may be called.
  return wl_display_flush(connection_->display()) >= 0 || errno == EAGAIN;
}

bool WaylandDriver::dispatch_pending() {
  std::vector<SurfaceId> lost;
  lost.swap(focus_lost_);
  for (SurfaceId id : lost)
    if (find(id) && sink()) sink_->input_focus(id, false);
  wl_display* display = connection_->display();
  wl_display_dispatch_queue_pending(display, release_queue_);
  if (wl_display_dispatch_pending(display) < 0) return check_connection();
  return true;
}

bool WaylandDriver::wait_events() {
  if (!check_connection()) return false;
  wl_display* display = connection_->display();
  delivered_ = false;
  for (;;) {
    if (!dispatch_pending()) return false;
    if (tray_->next_timeout_ms() == 0 && tray_->process()) delivered_ = true;
    if (delivered_) return check_connection();
    // Events read off the socket by an earlier call wait in the queue, not on the socket.
    if (wl_display_prepare_read(display) != 0) continue;
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(display);
      // The flush failure may not have marked the connection broken yet; reading does.
      wl_display_dispatch(display);
      return check_connection();
    }
    pollfd fds[3] = {{wl_display_get_fd(display), POLLIN, 0}, {wake_pipe_.fd(), POLLIN, 0}, {-1, POLLIN, 0}};
    nfds_t count = 2;
    if (int fd = tray_->poll_fd(); fd >= 0) {
      fds[2].fd = fd;
      count = 3;
    }
    int ready = ::poll(fds, count, tray_->next_timeout_ms());
    if (ready < 0 && errno != EINTR) {
      wl_display_cancel_read(display);
      std::perror("vistrel: waiting for Wayland events failed");
      return false;
    }
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      if (wl_display_read_events(display) < 0) return check_connection();
    } else {
      wl_display_cancel_read(display);
    }
    bool woken = false;
    if (ready > 0 && (fds[1].revents & POLLIN)) {
      wake_pipe_.drain();
      woken = true;
    }
    if (count == 3 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
      tray_->process();
      woken = true;
    }
    if (tray_->next_timeout_ms() == 0) {
      tray_->process();
      woken = true;
    }
    if (woken) {
      if (!dispatch_pending()) return false;
      return check_connection();
    }
  }
}

void WaylandDriver::poll_events() {
  if (!check_connection()) return;
  wl_display* display = connection_->display();
  if (wl_display_prepare_read(display) == 0) {
    flush();
    pollfd fd{wl_display_get_fd(display), POLLIN, 0};
    if (::poll(&fd, 1, 0) > 0)
      wl_display_read_events(display);
    else
      wl_display_cancel_read(display);
  }
  dispatch_pending();
  if (tray_->next_timeout_ms() == 0) tray_->process();
  check_connection();
}

void WaylandDriver::wake() {
  wake_pipe_.wake();
}

}  // namespace win32
