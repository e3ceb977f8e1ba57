#include "driver/x11/x11_first_frame.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "driver/x11/x11_reply.h"

namespace win32 {

void report_first_frame(xcb_connection_t* connection) {
  static bool reported = false;
  if (reported) return;
  reported = true;
  const char* fd_text = std::getenv("W32_FIRST_FRAME_FD");
  if (!fd_text || !*fd_text) return;
  char* end = nullptr;
  const long fd = std::strtol(fd_text, &end, 10);
  if (*end != '\0' || fd < 0) {
    std::fprintf(stderr, "vistrel: W32_FIRST_FRAME_FD must be a file descriptor number, not '%s'\n", fd_text);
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
  if (write(static_cast<int>(fd), line, static_cast<size_t>(length)) != length)
    std::fprintf(stderr, "vistrel: cannot write the first-frame time to fd %ld\n", fd);
  close(static_cast<int>(fd));
}

}  // namespace win32
