// The thread's message queue: posted messages, input turned into messages, the quit flag,
// and the retrieval order GetMessageW and PeekMessageW share with the layer's own modal
// loops.
#pragma once

#include <windows.h>

#include <deque>
#include <optional>

namespace win32 {

struct MessageQueue {
  std::deque<MSG> posted;
  std::deque<MSG> input;
  bool quit_pending = false;
  WPARAM quit_code = 0;
  bool display_lost = false;
  POINT cursor{};  // where the last input put the pointer
  // While a notification icon's callback is dispatched the pointer is where the icon's
  // host says it is, until input shows it elsewhere; GetCursorPos answers this.
  std::optional<POINT> pointer_at_icon;
  uint64_t pointer_moves = 0;  // pointer events seen
  uint64_t deliveries = 0;  // raw events the driver has handed over
};

MessageQueue& message_queue();
void reset_message_queue();

// Milliseconds on the layer's clock, for MSG::time.
DWORD message_time();

// Queues a posted message, as PostMessageW does, carrying `tag` in lPrivate for the layer
// to recognise when it is dispatched.
void post_tagged(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, DWORD tag);
// Queues a notification icon's callback message, with the icon's anchor as its point: the
// platform delivers it with the pointer on the icon.
void post_at_icon(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, POINT anchor);
// Records a pointer position the display reported.
void note_pointer(POINT screen);
// Queues an input message; consecutive mouse moves to one window are merged.
void post_input(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, DWORD text = 0);
// Work the driver asks of the window manager that must wait for the queue, because it
// sends messages (a move by the window manager, a change of activation). It travels in the
// input queue under a number the program never sees.
enum class LayerAction : WPARAM { moved = 1, focused, unfocused, hidden_with_owner };
constexpr UINT layer_action_message = 0xFFF0;
void post_layer_action(HWND hwnd, LayerAction action, LPARAM data);
// Drops everything queued for a window that is going away.
void purge_window_messages(HWND hwnd);

enum class Fetch { message, quit, none, error };
// Takes the next message in the platform's order: posted, the quit flag, input, then a
// generated WM_PAINT. With `wait`, sleeps in the driver until something arrives; a modal
// loop whose own state the input changes asks for `once`, and gets Fetch::none after one
// wait that brought no message.
enum class Wait { no, yes, once };
Fetch fetch_message(MSG* out, HWND filter, UINT first, UINT last, bool remove, Wait wait);

}  // namespace win32
