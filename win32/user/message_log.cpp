// The message log behind testing::MessageRecorder: recorders register themselves while
// they live, and every delivery is offered to each of them.
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <vector>

#include "testing/user_testing.h"
#include "user/window_proc_call.h"

namespace win32 {
namespace {

// Built on first use, so a recorder with static storage in another source file can register
// whatever the initialisation order. Its constructor completes the list before the recorder itself
// is complete, so the list also outlives that recorder.
std::vector<testing::MessageRecorder*>& recorders() {
  static std::vector<testing::MessageRecorder*> list;
  return list;
}

}  // namespace

// `posted` only selects the delivery tag stored with the message. Recorders are offered it in the
// order they registered, and each applies its own window filter in add().
void log_delivery(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, bool posted) {
  if (recorders().empty()) return;
  testing::LoggedMessage m{hwnd, message, wparam, lparam,
                           posted ? testing::Delivery::posted : testing::Delivery::sent};
  // Recording runs no procedure, so no recorder comes or goes during this loop.
  for (testing::MessageRecorder* r : recorders()) r->add(m);
}

namespace testing {

// The list holds the bare address, so the recorder has to stay where it was built until its
// destructor takes the entry out.
MessageRecorder::MessageRecorder(HWND hwnd) : hwnd_(hwnd) { recorders().push_back(this); }

MessageRecorder::~MessageRecorder() {
  auto& list = recorders();
  // Removing by address keeps the order of the others, so recorders may end in any order, not just
  // last in, first out.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// A null `hwnd_` accepts deliveries to every window; otherwise only an exact handle match is kept,
// so messages to child windows are left out.
void MessageRecorder::add(const LoggedMessage& m) {
  if (!hwnd_ || hwnd_ == m.hwnd) messages_.push_back(m);
}

std::vector<UINT> MessageRecorder::ids() const {
  std::vector<UINT> out;
  for (const LoggedMessage& m : messages_) out.push_back(m.message);
  return out;
}

// Returns copies in arrival order, which stay valid after the recorder is gone; no match gives an
// empty vector.
std::vector<LoggedMessage> MessageRecorder::of(UINT message) const {
  std::vector<LoggedMessage> out;
  for (const LoggedMessage& m : messages_)
    if (m.message == message) out.push_back(m);
  return out;
}

std::string message_name(UINT message) {
  struct Name {
    UINT id;
    const char* name;
  };
  static const Name names[] = {
      {WM_NULL, "WM_NULL"},
      {WM_CREATE, "WM_CREATE"},
      {WM_DESTROY, "WM_DESTROY"},
      {WM_MOVE, "WM_MOVE"},
      {WM_SIZE, "WM_SIZE"},
      {WM_ACTIVATE, "WM_ACTIVATE"},
      {WM_SETFOCUS, "WM_SETFOCUS"},
      {WM_KILLFOCUS, "WM_KILLFOCUS"},
      {WM_ENABLE, "WM_ENABLE"},
      {WM_SETTEXT, "WM_SETTEXT"},
      {WM_GETTEXT, "WM_GETTEXT"},
      {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
      {WM_PAINT, "WM_PAINT"},
      {WM_CLOSE, "WM_CLOSE"},
      {WM_QUIT, "WM_QUIT"},
      {WM_ERASEBKGND, "WM_ERASEBKGND"},
      {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
      {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
      {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
      {WM_SETFONT, "WM_SETFONT"},
      {WM_GETFONT, "WM_GETFONT"},
      {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
      {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
      {WM_CONTEXTMENU, "WM_CONTEXTMENU"},
      {WM_NCCREATE, "WM_NCCREATE"},
      {WM_NCDESTROY, "WM_NCDESTROY"},
      {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
      {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"},
      {WM_KEYDOWN, "WM_KEYDOWN"},
      {WM_KEYUP, "WM_KEYUP"},
      {WM_CHAR, "WM_CHAR"},
      {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
      {WM_SYSKEYUP, "WM_SYSKEYUP"},
      {WM_COMMAND, "WM_COMMAND"},
      {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
      {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
      {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
      {WM_LBUTTONUP, "WM_LBUTTONUP"},
      {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
      {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
      {WM_RBUTTONUP, "WM_RBUTTONUP"},
      {WM_RBUTTONDBLCLK, "WM_RBUTTONDBLCLK"},
      {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
      {WM_ENTERMENULOOP, "WM_ENTERMENULOOP"},
      {WM_EXITMENULOOP, "WM_EXITMENULOOP"},
      {BM_GETCHECK, "BM_GETCHECK"},
      {BM_SETCHECK, "BM_SETCHECK"},
      {BM_GETSTATE, "BM_GETSTATE"},
      {BM_SETSTATE, "BM_SETSTATE"},
  };
  for (const Name& n : names)
    if (n.id == message) return n.name;
  // A number outside the table is printed in hex, padded to at least four digits: 0x401 becomes
  // "0x0401". The widest 32-bit value needs ten characters and the terminator, so 16 bytes are
  // enough.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%04X", message);
  return buffer;
}

// The unsigned cast prints a negative lParam as its 64-bit pattern, so -1 shows as
// ffffffffffffffff. std::dec puts the caller's stream back to decimal.
void PrintTo(const LoggedMessage& m, std::ostream* out) {
  *out << "{" << message_name(m.message) << ", wParam 0x" << std::hex << m.wParam << ", lParam 0x"
       << static_cast<uint64_t>(m.lParam) << std::dec << (m.delivery == Delivery::posted ? ", posted" : ", sent")
       << "}";
}

}  // namespace testing
}  // namespace win32
