// The layer's InputSink: raw driver events become the messages the platform would queue
// for them. Pointer events go to the window under the pointer (or the one holding the
// implicit capture a press takes), keys to the focus, window-manager requests become
// WM_SYSCOMMAND, and tray events go to the notification-icon code.
#include <windows.h>

#include <cstdlib>

#include "user/host_menu.h"
#include "user/layer_driver.h"
#include "user/menu_tracking.h"
#include "user/message_queue.h"
#include "user/shell_hooks.h"
#include "user/user_state.h"
#include "user/window_tree.h"

namespace win32 {
namespace {

HWND window_of_surface(SurfaceId surface) {
  if (!surface) return nullptr;
  for (HWND top : user_state().top_levels)
    if (Window* w = peek_window(top); w && w->surface == surface) return top;
  return nullptr;
}

// The topmost visible descendant under a point given in `hwnd`'s client coordinates.
HWND hit_test(HWND hwnd, POINT p) {
  Window* w = peek_window(hwnd);
  if (!w) return nullptr;
  for (HWND child : w->children) {
    Window* c = peek_window(child);
    if (!c || !(c->style & WS_VISIBLE)) continue;
    if (p.x >= c->rect.left && p.x < c->rect.right && p.y >= c->rect.top && p.y < c->rect.bottom)
      return hit_test(child, POINT{p.x - c->client.left, p.y - c->client.top});
  }
  return hwnd;
}

WORD key_code(Key key, char32_t text) {
  switch (key) {
    case Key::space: return VK_SPACE;
    case Key::enter: return VK_RETURN;
    case Key::escape: return VK_ESCAPE;
    case Key::tab: return VK_TAB;
    case Key::up: return VK_UP;
    case Key::down: return VK_DOWN;
    case Key::left: return VK_LEFT;
    case Key::right: return VK_RIGHT;
    case Key::menu: return VK_APPS;
    case Key::f4: return VK_F4;
    case Key::f10: return VK_F10;
    case Key::alt: return VK_MENU;
    case Key::shift: return VK_SHIFT;
    case Key::control: return VK_CONTROL;
    case Key::other: break;
  }
  if (text >= U'a' && text <= U'z') return WORD(text - U'a' + 'A');
  if ((text >= U'A' && text <= U'Z') || (text >= U'0' && text <= U'9')) return WORD(text);
  return 0;
}

char32_t key_text(Key key, char32_t text) {
  switch (key) {
    case Key::space: return U' ';
    case Key::enter: return U'\r';
    case Key::escape: return 0x1B;
    case Key::tab: return U'\t';
    default: return text;
  }
}

class LayerInputSink final : public InputSink {
 public:
  void input_button(SurfaceId surface, ScreenPoint local, ScreenPoint screen, MouseButton button, bool pressed,
                    uint32_t time_ms) override {
    MessageQueue& q = message_queue();
    ++q.deliveries;
    note_pointer(POINT{screen.x, screen.y});
    if (menu_tracking_active()) {
      menu_input_button(screen, button, pressed);
      return;
    }
    if (button == MouseButton::middle) return;
    WPARAM bit = button == MouseButton::left ? MK_LBUTTON : MK_RBUTTON;
    UserState& state = user_state();
    HWND target = nullptr;
    POINT point{};
    ScreenPoint at = layer_point(surface, local, screen);
    if (state.capture && peek_window(state.capture)) {
      target = state.capture;
      point = to_client(target, at);
    } else {
      HWND root = window_of_surface(surface);
      if (!root || !in_client(root, local)) return;
      target = hit_test(root, POINT{local.x, local.y});
      point = to_client(target, at);
    }
    if (pressed) {
      buttons_ |= bit;
      state.capture = target;
    } else {
      buttons_ &= ~bit;
      if (!buttons_) state.capture = nullptr;
    }
    UINT message;
    if (pressed) {
      bool dbl = is_double_click(target, button, screen, time_ms);
      if (button == MouseButton::left)
        message = dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
      else
        message = dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
    } else {
      message = button == MouseButton::left ? WM_LBUTTONUP : WM_RBUTTONUP;
    }
    post_input(target, message, buttons_, MAKELPARAM(point.x, point.y));
  }

  void input_motion(SurfaceId surface, ScreenPoint local, ScreenPoint screen, uint32_t) override {
    ++message_queue().deliveries;
    note_pointer(POINT{screen.x, screen.y});
    if (menu_tracking_active()) {
      menu_input_motion(screen);
      return;
    }
    UserState& state = user_state();
    HWND target = nullptr;
    if (state.capture && peek_window(state.capture)) {
      target = state.capture;
    } else {
      HWND root = window_of_surface(surface);
      if (!root || !in_client(root, local)) return;
      target = hit_test(root, POINT{local.x, local.y});
    }
    POINT point = to_client(target, layer_point(surface, local, screen));
    post_input(target, WM_MOUSEMOVE, buttons_, MAKELPARAM(point.x, point.y));
  }

  void input_key(SurfaceId, Key key, char32_t text, bool pressed, uint32_t) override {
    ++message_queue().deliveries;
    if (menu_tracking_active()) {
      menu_input_key(key, pressed);
      return;
    }
    UserState& state = user_state();
    HWND target = peek_window(state.focus) ? state.focus : (peek_window(state.active) ? state.active : nullptr);
    if (!target) return;
    WORD vk = key_code(key, text);
    if (key == Key::alt) alt_down_ = pressed;
    // Bit 30 and 31 of a key-up's lParam say the key was down and is being released; bit 29
    // says Alt is held, which makes the key (Alt itself included) a system key.
    bool system = alt_down_ || key == Key::alt;
    LPARAM lparam = (pressed ? 1 : LPARAM(0xC0000001u)) | (system ? LPARAM(0x20000000) : 0);
    UINT message = system ? (pressed ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (pressed ? WM_KEYDOWN : WM_KEYUP);
    post_input(target, message, vk, lparam, pressed && !system ? DWORD(key_text(key, text)) : 0);
  }

  void input_close_requested(SurfaceId surface) override {
    if (HWND hwnd = window_of_surface(surface)) post_input(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  void input_minimized(SurfaceId surface) override {
    HWND hwnd = window_of_surface(surface);
    if (!hwnd) return;
    // A window manager iconifies a transient window together with the window it belongs
    // to, where the platform hides an owned window and leaves it unminimised: it comes back
    // with its owner, and the program's ShowWindow shows it again.
    Window* w = peek_window(hwnd);
    if (w && w->owner)
      post_layer_action(hwnd, LayerAction::hidden_with_owner, 0);
    else
      post_input(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  }
  void input_restored(SurfaceId surface) override {
    if (HWND hwnd = window_of_surface(surface)) post_input(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  }
  void input_moved(SurfaceId surface, ScreenPoint frame_top_left) override {
    if (HWND hwnd = window_of_surface(surface))
      post_layer_action(hwnd, LayerAction::moved, MAKELPARAM(frame_top_left.x, frame_top_left.y));
  }
  void input_focus(SurfaceId surface, bool focused) override {
    if (HWND hwnd = window_of_surface(surface))
      post_layer_action(hwnd, focused ? LayerAction::focused : LayerAction::unfocused, 0);
  }
  void input_grab_lost(SurfaceId) override {
    ++message_queue().deliveries;
    if (menu_tracking_active()) menu_input_grab_lost();
  }
  void input_tray(TrayIconId icon, TrayInput event, ScreenPoint anchor, uint32_t) override {
    if (auto deliver = shell_hooks().tray_input) deliver(icon, event, POINT{anchor.x, anchor.y});
  }
  void input_tray_menu_done(TrayIconId icon, int chosen) override {
    ++message_queue().deliveries;
    host_menu_done(icon, chosen);
  }
  void input_display_lost(const std::string&) override { message_queue().display_lost = true; }

  void reset() {
    buttons_ = 0;
    alt_down_ = false;
    last_press_ = {};
  }

 private:
  struct Press {
    HWND hwnd = nullptr;
    MouseButton button = MouseButton::left;
    ScreenPoint at{};
    uint32_t time = 0;
    bool valid = false;
  };

  // A window manager's frame is not the layer's, so where the layer puts a client area on
  // the screen can be a few pixels off the real one: the point relative to the surface is
  // the one to trust, placed where the layer believes that surface's client area lies.
  static ScreenPoint layer_point(SurfaceId surface, ScreenPoint local, ScreenPoint screen) {
    HWND root = window_of_surface(surface);
    if (!root) return screen;
    POINT origin = client_origin_on_screen(root);
    return ScreenPoint{origin.x + local.x, origin.y + local.y};
  }

  // The frame around the client area belongs to the window manager: pointer input there
  // is not the program's unless a press inside has captured the pointer.
  static bool in_client(HWND root, ScreenPoint local) {
    Window* w = peek_window(root);
    if (!w) return false;
    return local.x >= 0 && local.y >= 0 && local.x < w->client.right - w->client.left &&
           local.y < w->client.bottom - w->client.top;
  }

  static POINT to_client(HWND hwnd, ScreenPoint screen) {
    POINT origin = client_origin_on_screen(hwnd);
    return POINT{screen.x - origin.x, screen.y - origin.y};
  }

  bool is_double_click(HWND target, MouseButton button, ScreenPoint at, uint32_t time) {
    Window* w = peek_window(target);
    bool wants = w && w->cls && (w->cls->style & CS_DBLCLKS);
    Driver* driver = peek_layer_driver();
    uint32_t limit = driver ? driver->double_click_time_ms() : 500;
    int half_x = GetSystemMetrics(SM_CXDOUBLECLK) / 2, half_y = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    bool dbl = wants && last_press_.valid && last_press_.hwnd == target && last_press_.button == button &&
               time - last_press_.time <= limit && std::abs(at.x - last_press_.at.x) <= half_x &&
               std::abs(at.y - last_press_.at.y) <= half_y;
    // The press after a double click starts a new pair.
    last_press_ = dbl ? Press{} : Press{target, button, at, time, true};
    return dbl;
  }

  WPARAM buttons_ = 0;
  bool alt_down_ = false;
  Press last_press_;
};

LayerInputSink& sink() {
  static LayerInputSink instance;
  return instance;
}

}  // namespace

InputSink& layer_input_sink() { return sink(); }

void reset_input_router() { sink().reset(); }

}  // namespace win32
