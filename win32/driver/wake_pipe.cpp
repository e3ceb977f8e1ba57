#include "driver/wake_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace win32 {

WakePipe::~WakePipe() {
  for (int fd : fds_)
    if (fd >= 0) ::close(fd);
}

bool WakePipe::open() {
  if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::perror("vistrel: cannot create the event loop's wake-up pipe");
    return false;
  }
  return true;
}

void WakePipe::drain() {
  char buffer[64];
  while (::read(fds_[0], buffer, sizeof buffer) > 0) {
  }
}

void WakePipe::wake() {
  if (fds_[1] < 0) return;
  char byte = 1;
  // A full pipe already guarantees a wake-up; nothing is lost by a failed write.
  [[maybe_unused]] ssize_t written = ::write(fds_[1], &byte, 1);
}

}  // namespace win32
