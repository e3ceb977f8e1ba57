// The testing interface of win32/testing/user_testing.h on the headless driver: setting up
// the layer and injecting input. What the screen shows is read in user_testing_screen.cpp,
// and a tray host's part is in shell/tray_testing.cpp.
#include "testing/user_testing.h"

#include <algorithm>

#include "driver/display_driver_slot.h"
#include "driver/headless/headless_driver.h"
#include "user/user_testing_headless.h"
#include "gdi/process_dpi.h"
#include "user/shell_hooks.h"
#include "user/host_menu.h"
#include "user/layer_driver.h"
#include "user/menu_tracking.h"
#include "user/message_queue.h"
#include "user/painting.h"
#include "user/popup_menu.h"
#include "user/user_state.h"
#include "user/window_class.h"

namespace win32::testing {
namespace {

// Turns a test's calls into events for the headless driver, and empties the layer between tests.
// The mouse, key and window-manager functions inject closures that look up their window, surface
// or point only when they run, so they see what earlier events did. The menu clicks differ: they
// read the shown menu at the time of the call and queue fixed screen points. The driver is reached
// through headless(), and without a headless driver these calls do nothing. A test queues input,
// then calls pump() to dispatch the messages and present what was drawn.
void queue(HeadlessDriver::Event event) {
  if (HeadlessDriver* d = headless()) d->inject(std::move(event));
}

MouseButton to_driver(Button b) { return b == Button::left ? MouseButton::left : MouseButton::right; }

Key to_driver(TestKey k) {
  switch (k) {
    case TestKey::space: return Key::space;
    case TestKey::enter: return Key::enter;
    case TestKey::escape: return Key::escape;
    case TestKey::tab: return Key::tab;
    case TestKey::up: return Key::up;
    case TestKey::down: return Key::down;
    case TestKey::left: return Key::left;
    case TestKey::right: return Key::right;
    case TestKey::menu_key: return Key::menu;
    case TestKey::alt: return Key::alt;
    case TestKey::f4: return Key::f4;
    case TestKey::other: break;
  }
  // Reached by TestKey::other and by a value outside the enumeration.
  return Key::other;
}

using PointSource = std::function<std::optional<ScreenPoint>()>;

// The point is copied and there is always an answer, whereas at_client answers nothing once its
// window is gone.
PointSource at_screen(POINT p) {
  return [p]() -> std::optional<ScreenPoint> { return ScreenPoint{p.x, p.y}; };
}

// Client points are turned into screen points when the event is delivered, so a window
// that moves in between is still hit where the test meant.
PointSource at_client(HWND hwnd, POINT p) {
  // The closure keeps the handle, not a Window pointer, because the window may be destroyed before
  // the event runs. With the client origin at (100, 50), the client point (10, 5) becomes (110,
  // 55).
  return [hwnd, p]() -> std::optional<ScreenPoint> {
    if (!peek_window(hwnd)) return std::nullopt;
    POINT origin = client_origin_on_screen(hwnd);
    return ScreenPoint{origin.x + p.x, origin.y + p.y};
  };
}

// Without a button the event is a motion and `pressed` is ignored.
void queue_pointer(PointSource where, std::optional<MouseButton> button, bool pressed) {
  HeadlessDriver* d = headless();
  if (!d) return;
  d->inject([d, where, button, pressed](InputSink&) {
    std::optional<ScreenPoint> p = where();
    // No point means the target window no longer exists, and the event is dropped.
    if (!p) return;
    if (button)
      d->deliver_button(*p, *button, pressed);
    else
      d->deliver_motion(*p);
  });
}

// Separate clicks are further apart than a double click may be.
void queue_pause() {
  HeadlessDriver* d = headless();
  if (!d) return;
  // The clock moves when this event's turn comes, so the gap falls between the clicks on either
  // side of it. With a double-click time of 500 ms it moves 501.
  d->inject([d](InputSink&) { d->advance_clock(d->double_click_time_ms() + 1); });
}

// The pointer moves to the place before the button goes down. `where` is asked again for each of
// the three events, so a client point follows a window that moves on the press.
void queue_click(PointSource where, Button button) {
  queue_pause();
  queue_pointer(where, std::nullopt, false);
  queue_pointer(where, to_driver(button), true);
  queue_pointer(where, to_driver(button), false);
}

// The target is chosen at delivery: a popup holding the grab comes before the active surface, so
// keys go to an open menu first.
void queue_key(TestKey key, char32_t text, bool pressed) {
  HeadlessDriver* d = headless();
  if (!d) return;
  d->inject([d, key, text, pressed](InputSink& sink) {
    SurfaceId target = d->grabbing_popup();
    if (!target) target = d->active_surface();
    sink.input_key(target, to_driver(key), text, pressed, d->now_ms());
  });
}

}  // namespace

// The order matters: menu tracking ends first, windows go before the classes they were made from,
// and the stored handles are cleared last so that none names a dead window.
void reset_layer() {
  UserState& state = user_state();
  cancel_menu_tracking();
  reset_host_menus();
  // The windows go without telling their procedures: what those procedures point at may
  // already be gone when a test ends.
  state.windows.for_each([](uint64_t, Window& w) { w.proc = nullptr; });
  // Destroying a window changes the layer's list, so the loop walks a copy, newest window first.
  // An owned window goes down with its owner, hence the check that each handle still names a
  // window.
  std::vector<HWND> tops = state.top_levels;
  for (auto it = tops.rbegin(); it != tops.rend(); ++it)
    if (peek_window(*it)) DestroyWindow(*it);
  destroy_all_menus();
  if (auto remove_icons = shell_hooks().remove_all_icons) remove_icons();
  unregister_all_classes();
  reset_dpi_awareness();
  reset_message_queue();
  reset_input_router();
  state.active = nullptr;
  state.focus = nullptr;
  state.capture = nullptr;
  state.default_position_index = 0;
}

// The reset comes first, so the old windows are torn down while the driver that holds their
// surfaces is still installed.
void use_headless(int width, int height, int dpi) {
  reset_layer();
  install_display_driver(std::make_unique<HeadlessDriver>(width, height, dpi));
  // Attaches the input sink to the new driver.
  peek_layer_driver();
}

size_t live_windows() { return user_state().windows.live(); }
size_t live_menus() { return menu_table().live(); }

// Handles messages until the queue is empty, without waiting for more, and answers whether a quit
// is pending.
bool pump() {
  MSG msg;
  for (;;) {
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) break;
    // PeekMessageW hands over WM_QUIT like any other message, so it must be caught here. PM_REMOVE
    // has taken it out, so it is posted again, and the loop must stop or it would fetch the same
    // quit forever.
    if (msg.message == WM_QUIT) {
      // The quit stays for whoever runs the real loop.
      PostQuitMessage(int(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // What the handlers drew reaches the driver here, before the test reads any pixels.
  present_all_pending();
  return message_queue().quit_pending;
}

void on_idle(std::function<bool()> hook) {
  if (HeadlessDriver* d = headless()) d->set_idle_hook(std::move(hook));
}

void lose_display() {
  if (HeadlessDriver* d = headless()) d->lose_display();
}

void click_at(POINT screen, Button button) { queue_click(at_screen(screen), button); }
void click_client(HWND hwnd, POINT client, Button button) { queue_click(at_client(hwnd, client), button); }

void double_click_client(HWND hwnd, POINT client, Button button) {
  // Only the first click is preceded by a pause. The second press follows with no clock advance
  // queued between them, which lets the two pair up.
  queue_click(at_client(hwnd, client), button);
  queue_pointer(at_client(hwnd, client), to_driver(button), true);
  queue_pointer(at_client(hwnd, client), to_driver(button), false);
}

// No motion or pause goes first, unlike click_at.
void press_at(POINT screen, Button button) { queue_pointer(at_screen(screen), to_driver(button), true); }
void release_at(POINT screen, Button button) { queue_pointer(at_screen(screen), to_driver(button), false); }
void press_client(HWND hwnd, POINT client, Button button) {
  queue_pointer(at_client(hwnd, client), to_driver(button), true);
}
void release_client(HWND hwnd, POINT client, Button button) {
  queue_pointer(at_client(hwnd, client), to_driver(button), false);
}
void move_to(POINT screen) { queue_pointer(at_screen(screen), std::nullopt, false); }
void move_client(HWND hwnd, POINT client) { queue_pointer(at_client(hwnd, client), std::nullopt, false); }

void key_press(TestKey key, char32_t text) {
  queue_key(key, text, true);
  queue_key(key, text, false);
}
void key_down(TestKey key, char32_t text) { queue_key(key, text, true); }
void key_up(TestKey key, char32_t text) { queue_key(key, text, false); }

void alt_f4() {
  key_down(TestKey::alt);
  key_press(TestKey::f4);
  key_up(TestKey::alt);
}

// A child's handle works too, since the surface is that of its root; a window gone by delivery
// gets no request.
void close_box(HWND hwnd) {
  queue([hwnd](InputSink& sink) {
    if (SurfaceId s = surface_id_of(hwnd)) sink.input_close_requested(s);
  });
}

void minimize_by_wm(HWND hwnd) {
  HeadlessDriver* d = headless();
  if (!d) return;
  d->inject([d, hwnd](InputSink& sink) {
    SurfaceId s = surface_id_of(hwnd);
    if (!s) return;
    // The driver's state changes before the sink is told, so the layer already finds the surface
    // minimised when it handles the notice.
    d->show(s, ShowState::minimized, false);
    sink.input_minimized(s);
  });
}

void restore_by_wm(HWND hwnd) {
  HeadlessDriver* d = headless();
  if (!d) return;
  d->inject([d, hwnd](InputSink& sink) {
    SurfaceId s = surface_id_of(hwnd);
    if (!s) return;
    d->show(s, ShowState::normal, true);
    sink.input_restored(s);
  });
}

// Does nothing if no popup holds the grab when the event runs.
void steal_menu_grab() {
  HeadlessDriver* d = headless();
  if (!d) return;
  d->inject([d](InputSink& sink) {
    if (SurfaceId popup = d->grabbing_popup()) sink.input_grab_lost(popup);
  });
}

void set_other_monitors(const std::vector<RECT>& monitors) {
  std::vector<ScreenRect> rects;
  for (const RECT& r : monitors) rects.push_back(ScreenRect{r.left, r.top, r.right, r.bottom});
  if (HeadlessDriver* d = headless()) d->set_other_monitors(std::move(rects));
}

void set_refuse_surfaces(bool refuse) {
  if (HeadlessDriver* d = headless()) d->set_refuse_surfaces(refuse);
}

// The menu must already be shown when this is called. Answers false, with nothing queued, when
// there is no menu or no item has exactly this text; the first match wins.
bool click_menu_item(const std::u16string& text, Button button) {
  std::optional<PopupMenuInfo> menu = shown_popup_menu();
  if (!menu) return false;
  for (const MenuItemInfo& item : menu->items) {
    if (item.separator || item.text != text) continue;
    // An item spanning 10 to 110 across and 20 to 40 down is clicked at (60, 30).
    POINT centre{(item.screen.left + item.screen.right) / 2, (item.screen.top + item.screen.bottom) / 2};
    queue_pointer(at_screen(centre), std::nullopt, false);
    queue_pointer(at_screen(centre), to_driver(button), true);
    queue_pointer(at_screen(centre), to_driver(button), false);
    return true;
  }
  return false;
}

void click_outside_menu() {
  std::optional<PopupMenuInfo> menu = shown_popup_menu();
  HeadlessDriver* d = headless();
  if (!menu || !d) return;
  // Right and bottom edges are exclusive, hence the 1 subtracted below. On an 800 by 600 screen at
  // the origin, a menu at left 100, top 50, right 300, bottom 250 has more room to its right (500
  // against 100) and below (350 against 50), so the click lands at (799, 599). Equal gaps also
  // choose right and bottom.
  ScreenRect screen = d->primary_screen();
  // The screen corner farthest from the menu.
  POINT p{menu->frame.left - screen.left > screen.right - menu->frame.right ? screen.left : screen.right - 1,
          menu->frame.top - screen.top > screen.bottom - menu->frame.bottom ? screen.top : screen.bottom - 1};
  queue_pointer(at_screen(p), MouseButton::left, true);
  queue_pointer(at_screen(p), MouseButton::left, false);
}

// Acts on the driver at once, whereas move_to queues a motion event.
void set_cursor_pos(POINT screen) {
  if (HeadlessDriver* d = headless()) d->set_cursor(ScreenPoint{screen.x, screen.y});
}

void presented_pixels_elsewhere(bool elsewhere) {
  if (HeadlessDriver* d = headless()) d->set_presented_elsewhere(elsewhere);
}

}  // namespace win32::testing
