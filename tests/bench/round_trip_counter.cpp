// Counts a program's round trips to the X server from the outside, for start-up measures:
// loaded with LD_PRELOAD, it stands in front of libxcb's calls that wait for an answer
// (xcb_wait_for_reply, its 64-bit form, xcb_request_check) and writes one line with the
// CLOCK_MONOTONIC time in nanoseconds to the file named by X_ROUND_TRIP_LOG for each wait
// that is a round trip of its own: one for a request sent after the previous wait had its
// answer. A batch of requests whose replies are collected one after another counts once,
// however the replies happen to arrive; a request answered while the program did other
// work still counts, so the count does not depend on how fast the server was.
// Xlib sends through xcb_writev and waits through the same calls, so a program on either
// library is counted alike. The connection's own set-up, and waits for events rather than
// replies, are not counted. The program is assumed to use its connection from one thread.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// The sequence number of the last request sent, and what it was when the last counted
// wait ended: requests up to that one were on their way before that answer came.
uint64_t last_sent = 0;
uint64_t sent_before_last_answer = 0;

int log_fd() {
  static const int fd = [] {
    const char* path = std::getenv("X_ROUND_TRIP_LOG");
    return path && *path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
  }();
  return fd;
}

void note_round_trip() {
  const int fd = log_fd();
  if (fd < 0) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[32];
  const int length = std::snprintf(line, sizeof line, "%lld\n",
                                   static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  if (write(fd, line, static_cast<size_t>(length)) != length) return;
}

void note_sent(uint64_t sequence) {
  if (sequence > last_sent) last_sent = sequence;
}

// Requests are compared by their low 32 bits when the caller gives only those; a
// program's start-up sends far fewer than 2^32.
bool was_in_flight(uint64_t request, bool narrow) {
  const uint64_t before = narrow ? (sent_before_last_answer & 0xffffffffu) : sent_before_last_answer;
  return request <= before;
}

// Runs the real wait, counting it when it is a round trip of its own.
template <typename Wait>
auto waited(uint64_t request, bool narrow, Wait wait) {
  const bool own = !was_in_flight(request, narrow);
  auto answer = wait();
  if (own) {
    note_round_trip();
    sent_before_last_answer = last_sent;
  }
  return answer;
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

unsigned int xcb_send_request_with_fds(xcb_connection_t* c, int flags, struct iovec* vector,
                                       const xcb_protocol_request_t* request, unsigned int num_fds, int* fds) {
  static const auto real = next<unsigned int (*)(xcb_connection_t*, int, struct iovec*, const xcb_protocol_request_t*,
                                                 unsigned int, int*)>(__func__);
  const unsigned int sequence = real(c, flags, vector, request, num_fds, fds);
  note_sent((last_sent & ~uint64_t(0xffffffffu)) | sequence);
  return sequence;
}

uint64_t xcb_send_request_with_fds64(xcb_connection_t* c, int flags, struct iovec* vector,
                                     const xcb_protocol_request_t* request, unsigned int num_fds, int* fds) {
  static const auto real = next<uint64_t (*)(xcb_connection_t*, int, struct iovec*, const xcb_protocol_request_t*,
                                             unsigned int, int*)>(__func__);
  const uint64_t sequence = real(c, flags, vector, request, num_fds, fds);
  note_sent(sequence);
  return sequence;
}

unsigned int xcb_send_request(xcb_connection_t* c, int flags, struct iovec* vector,
                              const xcb_protocol_request_t* request) {
  return xcb_send_request_with_fds(c, flags, vector, request, 0, nullptr);
}

uint64_t xcb_send_request64(xcb_connection_t* c, int flags, struct iovec* vector,
                            const xcb_protocol_request_t* request) {
  return xcb_send_request_with_fds64(c, flags, vector, request, 0, nullptr);
}

// Xlib takes the socket to write its own requests: xcb says how many it had sent then, and
// each write says how many more went out.
int xcb_take_socket(xcb_connection_t* c, void (*return_socket)(void* closure), void* closure, int flags,
                    uint64_t* sent) {
  static const auto real = next<int (*)(xcb_connection_t*, void (*)(void*), void*, int, uint64_t*)>(__func__);
  const int taken = real(c, return_socket, closure, flags, sent);
  if (taken) note_sent(*sent);
  return taken;
}

int xcb_writev(xcb_connection_t* c, struct iovec* vector, int count, uint64_t requests) {
  static const auto real = next<int (*)(xcb_connection_t*, struct iovec*, int, uint64_t)>(__func__);
  const int written = real(c, vector, count, requests);
  if (written) last_sent += requests;
  return written;
}

void* xcb_wait_for_reply(xcb_connection_t* c, unsigned int request, xcb_generic_error_t** e) {
  static const auto real = next<void* (*)(xcb_connection_t*, unsigned int, xcb_generic_error_t**)>(__func__);
  return waited(request, true, [&] { return real(c, request, e); });
}

void* xcb_wait_for_reply64(xcb_connection_t* c, uint64_t request, xcb_generic_error_t** e) {
  static const auto real = next<void* (*)(xcb_connection_t*, uint64_t, xcb_generic_error_t**)>(__func__);
  return waited(request, false, [&] { return real(c, request, e); });
}

xcb_generic_error_t* xcb_request_check(xcb_connection_t* c, xcb_void_cookie_t cookie) {
  static const auto real = next<xcb_generic_error_t* (*)(xcb_connection_t*, xcb_void_cookie_t)>(__func__);
  return waited(cookie.sequence, true, [&] { return real(c, cookie); });
}

}  // extern "C"
