/*
 * Keeps posted messages and input in two deques and decides which message a program gets next.
 * Posting functions append to one of them; fetch_message reads both through fetch_ready, and
 * GetMessageW and PeekMessageW wrap it with different waiting and error reporting. Window manager
 * work rides in the input deque and is carried out during a fetch, so fetching can run window
 * procedures and change windows. A fetched message then goes to TranslateMessage, which may put
 * characters at the front of the posted deque, and to DispatchMessageW, which calls the window
 * procedure.
 */
#include "user/message_queue.h"

#include <chrono>

#include "gdi/idle_memory.h"
#include "user/host_menu.h"
#include "user/layer_driver.h"
#include "user/painting.h"
#include "user/window_images.h"
#include "user/user_state.h"
#include "user/window_proc_call.h"
#include "user/window_tree.h"

namespace win32 {
namespace {

// Two zeros mean no filter; otherwise both ends are included.
bool in_range(UINT message, UINT first, UINT last) {
  if (first == 0 && last == 0) return true;
  return message >= first && message <= last;
}

// A window counts as its own descendant. The climb stops at the first window that is not a child,
// so an owned top-level window does not match its owner.
bool is_descendant(HWND ancestor, HWND hwnd) {
  Window* w = peek_window(hwnd);
  while (w) {
    if (w->hwnd == ancestor) return true;
    if (!is_child(*w)) return false;
    w = peek_window(w->parent);
  }
  return false;
}

bool window_matches(HWND filter, HWND hwnd) {
  if (!filter) return true;
  // The value -1 selects messages that were queued without a window.
  if (filter == reinterpret_cast<HWND>(-1)) return hwnd == nullptr;
  return is_descendant(filter, hwnd);
}

// Takes the oldest match and leaves skipped entries in their order. `out` is untouched when
// nothing matches.
bool take_from(std::deque<MSG>& queue, MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!window_matches(filter, it->hwnd) || !in_range(it->message, first, last)) continue;
    *out = *it;
    if (remove) queue.erase(it);
    return true;
  }
  return false;
}

void perform_layer_action(const MSG& m) {
  Window* w = peek_window(m.hwnd);
  // The window may have gone between queuing and fetching; the action is then dropped.
  if (!w) return;
  switch (LayerAction(m.wParam)) {
    case LayerAction::moved: {
      // Each coordinate is a signed 16-bit half, so 0xFFF6 reads as -10 and positions left of or
      // above the origin survive.
      int x = GET_X_LPARAM(m.lParam), y = GET_Y_LPARAM(m.lParam);
      if (x != w->rect.left || y != w->rect.top)
        change_window_pos(m.hwnd, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    }
    case LayerAction::focused: set_active_window(m.hwnd, WA_ACTIVE, false); break;
    case LayerAction::unfocused:
      // If another window became active in the meantime, this late report must not deactivate it.
      if (user_state().active == m.hwnd) set_active_window(nullptr, WA_INACTIVE, false);
      break;
    case LayerAction::hidden_with_owner:
      if ((w->style & WS_VISIBLE) && !(w->style & WS_MINIMIZE)) send(m.hwnd, WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING);
      break;
  }
}

bool is_button_down(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_LBUTTONDBLCLK ||
         message == WM_RBUTTONDBLCLK;
}

// Input comes out in order; the layer's own actions are carried out on the way and a press
// activates the window it lands in before the program sees it, as a click does.
bool take_input(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  std::deque<MSG>& queue = message_queue().input;
  for (;;) {
    auto it = queue.begin();
    // A layer action stops the search whatever the filter, so a fetch filtered to one window still
    // carries out actions for others.
    while (it != queue.end() && it->message != layer_action_message &&
           (!window_matches(filter, it->hwnd) || !in_range(it->message, first, last)))
      ++it;
    if (it == queue.end()) return false;
    MSG m = *it;
    if (m.message == layer_action_message) {
      // Erased before it runs, because the action can call a window procedure that fetches
      // messages itself and would meet it again. This happens even when the caller only peeks. The
      // search then restarts, as the queue may have changed.
      queue.erase(it);
      perform_layer_action(m);
      continue;
    }
    if (remove) queue.erase(it);
    // A peek that leaves the press queued does not activate; activation waits for the fetch that
    // removes it.
    if (remove && is_button_down(m.message)) {
      HWND root = root_of(m.hwnd);
      if (root && user_state().active != root) set_active_window(root, WA_CLICKACTIVE);
      // Activation runs window procedures, which may destroy the clicked window. The press is then
      // dropped and the search goes on.
      if (!peek_window(m.hwnd)) continue;
    }
    *out = m;
    return true;
  }
}

void fill_quit(MSG* out, WPARAM code) {
  *out = MSG{};
  out->message = WM_QUIT;
  out->wParam = code;
  out->time = message_time();
  out->pt = message_queue().cursor;
}

Fetch fetch_ready(MSG* out, HWND filter, UINT first, UINT last, bool remove, bool paint) {
  MessageQueue& q = message_queue();
  if (take_from(q.posted, out, filter, first, last, remove)) return Fetch::message;
  // The filter does not apply to the quit flag. Posted messages that match come out before it,
  // while input waits until the quit has been taken. A peek without removal leaves the flag set.
  if (q.quit_pending) {
    fill_quit(out, q.quit_code);
    if (remove) q.quit_pending = false;
    return Fetch::quit;
  }
  if (take_input(out, filter, first, last, remove)) return Fetch::message;
  // WM_PAINT is made up on the spot and is in neither deque, so `remove` has no effect on it: it
  // comes back until the window's update region is emptied.
  if (paint && in_range(WM_PAINT, first, last)) {
    if (HWND hwnd = window_needing_paint(filter)) {
      *out = MSG{};
      out->hwnd = hwnd;
      out->message = WM_PAINT;
      out->time = message_time();
      out->pt = q.cursor;
      return Fetch::message;
    }
  }
  return Fetch::none;
}

}  // namespace

MessageQueue& message_queue() {
  static MessageQueue queue;
  return queue;
}

// Assigns over the same object, so references from message_queue() stay valid, while queued
// messages, the quit flag and display_lost are cleared.
void reset_message_queue() { message_queue() = MessageQueue{}; }

DWORD message_time() {
  using namespace std::chrono;
  // Time counts from the first call. The DWORD wraps after 2^32 ms, about 49.7 days, so compare
  // two stamps by unsigned subtraction.
  static const steady_clock::time_point start = steady_clock::now();
  return DWORD(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

namespace {

// A message as it is queued now: stamped with the time and where the pointer is.
MSG stamped(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, DWORD lprivate) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wparam;
  m.lParam = lparam;
  m.time = message_time();
  m.pt = message_queue().cursor;
  m.lPrivate = lprivate;
  return m;
}

}  // namespace

void post_tagged(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, DWORD tag) {
  message_queue().posted.push_back(stamped(hwnd, message, wparam, lparam, tag));
  // A fetch sleeping in wait_events has to go round its loop again to see the new entry.
  if (Driver* driver = peek_layer_driver()) driver->wake();
}

namespace {

// lPrivate of a message post_at_icon queued; other marks in lPrivate set the top bit and
// a key's character stays below 0x110000.
constexpr DWORD at_icon_mark = 0x40000000u;

// For one dispatch of an icon's callback the pointer is at its point; the one before
// comes back afterwards unless the pointer has been seen since.
class PointerAtIcon {
 public:
  explicit PointerAtIcon(const MSG& msg) {
    if (msg.lPrivate != at_icon_mark) return;
    MessageQueue& q = message_queue();
    active_ = true;
    before_ = q.pointer_at_icon;
    // The count lets the destructor tell whether note_pointer ran during the dispatch.
    moves_ = q.pointer_moves;
    q.pointer_at_icon = msg.pt;
  }
  ~PointerAtIcon() {
    if (!active_) return;
    MessageQueue& q = message_queue();
    // With moves_ at 7 and the count still 7, the earlier point returns, which also makes nested
    // dispatches unwind correctly. At 8 the real pointer was seen, so the icon point is cleared.
    q.pointer_at_icon = q.pointer_moves == moves_ ? before_ : std::nullopt;
  }
  PointerAtIcon(const PointerAtIcon&) = delete;
  PointerAtIcon& operator=(const PointerAtIcon&) = delete;

 private:
  bool active_ = false;
  std::optional<POINT> before_;
  uint64_t moves_ = 0;
};

}  // namespace

void post_at_icon(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, POINT anchor) {
  post_tagged(hwnd, message, wparam, lparam, at_icon_mark);
  // Replaces the cursor position that stamped() filled in; PointerAtIcon later reads the anchor
  // from msg.pt.
  message_queue().posted.back().pt = anchor;
}

// Call this before post_input for the same event, because stamped() copies the cursor. The count
// rises even if the position is unchanged.
void note_pointer(POINT screen) {
  MessageQueue& q = message_queue();
  q.cursor = screen;
  q.pointer_at_icon.reset();
  ++q.pointer_moves;
}

void post_input(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, DWORD text) {
  MessageQueue& q = message_queue();
  if (message == WM_MOUSEMOVE && !q.input.empty()) {
    MSG& tail = q.input.back();
    // Merging looks at the last entry alone, so moves never cross a press: moves to 10, 11 and 12,
    // a press, then a move to 13 leave 12, the press and 13.
    if (tail.message == WM_MOUSEMOVE && tail.hwnd == hwnd) {
      tail.wParam = wparam;
      tail.lParam = lparam;
      tail.pt = q.cursor;
      tail.time = message_time();
      return;
    }
  }
  q.input.push_back(stamped(hwnd, message, wparam, lparam, text));
}

void post_layer_action(HWND hwnd, LayerAction action, LPARAM data) {
  // Time and point stay zero because take_input consumes the entry and does not hand it to a
  // caller.
  MSG m{};
  m.hwnd = hwnd;
  m.message = layer_action_message;
  m.wParam = WPARAM(action);
  m.lParam = data;
  message_queue().input.push_back(m);
}

// Layer actions still waiting for the window go too, since they sit in the input deque. The quit
// flag is not touched.
void purge_window_messages(HWND hwnd) {
  MessageQueue& q = message_queue();
  for (std::deque<MSG>* queue : {&q.posted, &q.input}) {
    for (auto it = queue->begin(); it != queue->end();) {
      if (it->hwnd == hwnd)
        it = queue->erase(it);
      else
        ++it;
    }
  }
}

Fetch fetch_message(MSG* out, HWND filter, UINT first, UINT last, bool remove, Wait wait) {
  MessageQueue& q = message_queue();
  bool waited = false;
  for (;;) {
    // Once set, the flag makes each later fetch fail at once, even with messages queued, until the
    // queue is reset.
    if (q.display_lost) return Fetch::error;
    Fetch ready = fetch_ready(out, filter, first, last, remove, false);
    if (ready != Fetch::none) return ready;
    Driver* driver = layer_driver();
    if (driver) {
      // Input the driver already holds comes before any paint, as on the platform.
      uint64_t deliveries = q.deliveries;
      driver->poll_events();
      // Raw events may change a modal loop's state without leaving a message. Counting them as the
      // wait lets Wait::once return now instead of sleeping.
      if (q.deliveries != deliveries) waited = true;
      if (q.display_lost) return Fetch::error;
      ready = fetch_ready(out, filter, first, last, remove, false);
      if (ready != Fetch::none) return ready;
    }
    ready = fetch_ready(out, filter, first, last, remove, true);
    if (ready != Fetch::none) return ready;
    // Without a driver nothing could end the sleep, so a waiting caller gets an error.
    if (!driver) return wait == Wait::no ? Fetch::none : Fetch::error;
    if (wait == Wait::no || (wait == Wait::once && waited)) return Fetch::none;
    // Drawing not yet shown must reach the display before the sleep, or it would stay unseen until
    // the next event.
    present_all_pending();
    gdi::release_idle_memory(park_idle_windows());
    waited = true;
    if (!driver->wait_events()) {
      q.display_lost = true;
      return Fetch::error;
    }
  }
}

}  // namespace win32

BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  using namespace win32;
  if (!lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // This failure leaves *lpMsg untouched, unlike the loss of the display below.
  if (hWnd && hWnd != reinterpret_cast<HWND>(-1) && !find_window(hWnd)) return -1;
  switch (fetch_message(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true, Wait::yes)) {
    // A WM_QUIT that someone posted like any other message ends the loop all the same.
    case Fetch::message: return lpMsg->message == WM_QUIT ? 0 : TRUE;
    case Fetch::quit: return 0;
    case Fetch::none:
    case Fetch::error: break;
  }
  // The display is gone: the record looks like a WM_QUIT with exit code 1, so a loop that
  // stops on any result other than a message and returns wParam ends the program with 1.
  *lpMsg = MSG{};
  lpMsg->message = WM_QUIT;
  lpMsg->wParam = 1;
  SetLastError(ERROR_INVALID_HANDLE);
  return -1;
}

BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  using namespace win32;
  if (!lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (hWnd && hWnd != reinterpret_cast<HWND>(-1) && !find_window(hWnd)) return FALSE;
  // Even without PM_REMOVE this polls the driver and carries out layer actions, so window
  // procedures can run inside a peek. A lost display reads as no message.
  Fetch f = fetch_message(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0, Wait::no);
  return (f == Fetch::message || f == Fetch::quit) ? TRUE : FALSE;
}

BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  using namespace win32;
  if (hWnd && !find_window(hWnd)) return FALSE;
  // Tag 0 also means no character, so TranslateMessage makes no WM_CHAR from a WM_KEYDOWN posted
  // here.
  post_tagged(hWnd, Msg, wParam, lParam, 0);
  return TRUE;
}

LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  using namespace win32;
  // The procedure runs before this returns, ahead of anything queued.
  if (!find_window(hWnd)) return 0;
  return call_window_proc(hWnd, Msg, wParam, lParam, false);
}

void WINAPI PostQuitMessage(int nExitCode) {
  using namespace win32;
  MessageQueue& q = message_queue();
  // A flag and not a queue entry, so matching posted messages come out first. A second call before
  // the fetch replaces the code and still gives one quit.
  q.quit_pending = true;
  q.quit_code = WPARAM(nExitCode);
  if (Driver* driver = peek_layer_driver()) driver->wake();
}

LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) {
  using namespace win32;
  if (!lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!lpMsg->hwnd) return 0;
  if (!find_window(lpMsg->hwnd)) return 0;
  HostMenuDispatch host_menu(*lpMsg);
  // Both objects live until the window procedure has returned. They are destroyed in reverse
  // order, so the pointer is put back before host_menu ends.
  PointerAtIcon pointer(*lpMsg);
  return call_window_proc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam, true);
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
  using namespace win32;
  if (!lpMsg) return FALSE;
  UINT m = lpMsg->message;
  // Every key message counts as translated, whether or not it makes a character.
  if (m == WM_KEYUP || m == WM_SYSKEYUP) return TRUE;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN) return FALSE;
  char32_t text = lpMsg->lPrivate;
  // Zero means the key makes no character. Larger values are marks such as at_icon_mark, not text.
  if (text == 0 || text > 0x10FFFF) return TRUE;
  // The character comes next, before anything else already posted, as on the platform.
  MessageQueue& q = message_queue();
  // Builds the message without queuing it; the callers below do the push_front.
  auto push = [&](char16_t unit) {
    MSG m{};
    m.hwnd = lpMsg->hwnd;
    m.message = WM_CHAR;
    m.wParam = unit;
    m.lParam = lpMsg->lParam;
    m.time = lpMsg->time;
    m.pt = lpMsg->pt;
    return m;
  };
  if (text >= 0x10000) {
    char32_t v = text - 0x10000;
    // The low half goes in first so that the high half ends up in front. For U+1F600, v is 0xF600:
    // the low unit is 0xDC00 + 0x200 = 0xDE00 and the high unit 0xD800 + 0x3D = 0xD83D.
    q.posted.push_front(push(char16_t(0xDC00 + (v & 0x3FF))));
    q.posted.push_front(push(char16_t(0xD800 + (v >> 10))));
  } else {
    q.posted.push_front(push(char16_t(text)));
  }
  return TRUE;
}
