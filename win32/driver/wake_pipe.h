// The pipe a display driver's event wait also polls, so that Driver::wake, called from any
// thread, ends the wait.
#pragma once

namespace win32 {

class WakePipe {
 public:
  WakePipe() = default;
  ~WakePipe();
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;

  // False, with a line on stderr, when the pipe cannot be made.
  bool open();
  // The end to poll for reading; -1 before open.
  int fd() const { return fds_[0]; }
  // Empties the pipe once the wait found it readable.
  void drain();
  void wake();

 private:
  int fds_[2] = {-1, -1};
};

}  // namespace win32
