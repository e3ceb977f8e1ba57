#include "driver/x11/x11_first_frame.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "driver/x11/x11_reply.h"

namespace win32 {

std::optional<int> parse_descriptor(std::string_view text) {
  // Whole and decimal: a sign, a space or a tail would make some other descriptor of this
  // process the one written to, and so would a number past int's range cut down to fit.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  int fd = -1;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return fd;
}

void report_first_frame(xcb_connection_t* connection) {
  static bool reported = false;
  if (reported) return;
  reported = true;
  const char* fd_text = std::getenv("W32_FIRST_FRAME_FD");
  if (!fd_text || !*fd_text) return;
  const std::optional<int> fd = parse_descriptor(fd_text);
  if (!fd) {
    std::fprintf(stderr,
                 "vistrel: ignoring W32_FIRST_FRAME_FD='%s' (expected the number of an open file descriptor, 0 to "
                 "%d)\n",
                 fd_text, std::numeric_limits<int>::max());
    return;
  }
  // The server answers requests in order, so once this reply is here it has processed the
  // frame's upload and copy as well.
  XcbReply<xcb_get_input_focus_reply_t> reply(
      xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[32];
  const int length =
      std::snprintf(line, sizeof line, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  if (write(*fd, line, static_cast<size_t>(length)) != length)
    std::fprintf(stderr, "vistrel: cannot write the first-frame time to fd %d\n", *fd);
  close(*fd);
}

}  // namespace win32
