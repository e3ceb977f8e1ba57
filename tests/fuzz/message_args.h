// The wParam and lParam of a message sent or posted by the fuzzer. For the platform's
// messages whose arguments are addresses (a CREATESTRUCTW, a text buffer, a WINDOWPOS...)
// the values point to memory that the arena owns, filled from the input: a window
// procedure may rightly dereference them, as it would on the platform, where the system
// marshals such messages. Every other message gets the input's raw values.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "byte_reader.h"

namespace fuzz {

struct MessageArgs {
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  // For WM_GETTEXT-like messages: the buffer and its size in units, to check the answer.
  WCHAR* text_buffer = nullptr;
  size_t text_capacity = 0;
};

class MessageArena {
 public:
  // `creation_param` is what a hand-made CREATESTRUCTW carries as lpCreateParams: the
  // application object, since the program's procedures take their object from it.
  explicit MessageArena(void* creation_param) : creation_param_(creation_param) {}

  MessageArgs prepare(UINT message, HWND target, ByteReader& in);

  // The arena lives for a whole run: a posted message is read only when it is dispatched.
  void clear();

 private:
  void* zeroed(size_t bytes);
  WCHAR* keep_text(std::u16string text);

  void* creation_param_;
  std::deque<std::unique_ptr<uint64_t[]>> blocks_;
  std::deque<std::u16string> texts_;
};

}  // namespace fuzz
