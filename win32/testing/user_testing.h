// Testing access to the layer's windows, messages, menus and notification icons on the
// headless driver: a fresh virtual screen per test, live-object counts, injected input, the
// state of every surface, and a log of the messages window procedures receive. For tests
// and tools only.
//
// Injected input is queued on the headless driver and delivered when the program next
// waits for or peeks at messages, exactly as a display would deliver it; `pump` delivers
// it without a loop, `on_idle` lets a test drive a running message loop one step at a time.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace win32::testing {

// Destroys every window and menu, unregisters every class, removes every notification
// icon, forgets DPI awareness, posted messages, a pending quit, focus and capture, and then
// installs a fresh headless driver with this screen. Call it at the start of each test.
void use_headless(int width = 1920, int height = 1080, int dpi = 96);
// The same clean-up without a new driver, for a fixture's tear-down.
void reset_layer();

// Windows and menus the program created and has not destroyed.
size_t live_windows();
size_t live_menus();

// Delivers everything pending: queued input, posted messages (translated and dispatched)
// and paints, until nothing is left, without waiting. A pending WM_QUIT stays pending and
// stops the pump; the answer says whether one is pending.
bool pump();
// Called whenever the program's loop (or a popup menu's) would sleep. Answer true after
// injecting the next step; false ends the session as if the display were gone, so
// GetMessageW answers -1. Without a hook, a loop with nothing to do ends that way too.
void on_idle(std::function<bool()> hook);
// Ends the current session's display: the next wait answers as if it were gone.
void lose_display();

enum class Button : uint8_t { left, right };

// Mouse input at a screen point, or at a point of a window's client area (converted when
// the event is delivered). A click is a press and a release at the same point.
void click_at(POINT screen, Button button = Button::left);
void click_client(HWND hwnd, POINT client, Button button = Button::left);
void double_click_client(HWND hwnd, POINT client, Button button = Button::left);
void press_at(POINT screen, Button button = Button::left);
void release_at(POINT screen, Button button = Button::left);
void press_client(HWND hwnd, POINT client, Button button = Button::left);
void release_client(HWND hwnd, POINT client, Button button = Button::left);
void move_to(POINT screen);
void move_client(HWND hwnd, POINT client);

// Keys to the active surface (or the popup menu holding the grab). `text` is the character
// the key types, if any.
enum class TestKey : uint8_t { other, space, enter, escape, tab, up, down, left, right, menu_key, alt, f4 };
void key_press(TestKey key, char32_t text = 0);
void key_down(TestKey key, char32_t text = 0);
void key_up(TestKey key, char32_t text = 0);
// Alt+F4, pressed and released as a user does.
void alt_f4();

// What the window manager does to a top-level window.
void close_box(HWND hwnd);
void minimize_by_wm(HWND hwnd);
void restore_by_wm(HWND hwnd);
// Another client takes the pointer grab from the shown popup menu.
void steal_menu_grab();

// Notification-area icon input; `anchor` is where the host reports the event.
void tray_right_click(HWND hwnd, UINT id, POINT anchor = {0, 0});
void tray_left_click(HWND hwnd, UINT id, POINT anchor = {0, 0});
void tray_left_double_click(HWND hwnd, UINT id, POINT anchor = {0, 0});
void tray_context_menu_key(HWND hwnd, UINT id, POINT anchor = {0, 0});
void tray_key_select(HWND hwnd, UINT id, POINT anchor = {0, 0});
// Makes the driver report that no tray host can ever show icons.
void set_tray_unavailable();
// Monitors beside the primary screen, in screen coordinates.
void set_other_monitors(const std::vector<RECT>& monitors);
// Makes the driver refuse to create surfaces, so window creation fails.
void set_refuse_surfaces(bool refuse);

// A top-level window as the driver sees it.
struct SurfaceInfo {
  HWND hwnd = nullptr;
  bool shown = false;
  bool minimized = false;
  bool active = false;
  RECT frame{};
  RECT client{};
  std::u16string title;
  std::u16string class_name;
  HWND owner = nullptr;
  uint64_t presents = 0;
  // The window icon's images the driver holds: each one's size and its opaque pixels.
  struct IconImageInfo {
    int size = 0;
    int opaque_pixels = 0;
  };
  std::vector<IconImageInfo> icon;
};
std::optional<SurfaceInfo> surface_of(HWND hwnd);
// Every top-level surface the display holds, in creation order; one whose window the layer
// no longer knows has a null window.
std::vector<SurfaceInfo> top_level_surfaces();
// The windows of those surfaces alone, without the cost of describing each one.
std::vector<HWND> top_level_surface_windows();

struct MenuItemInfo {
  std::u16string text;
  UINT id = 0;
  bool separator = false;
  bool grayed = false;
  bool checked = false;
  RECT screen{};  // the item's rectangle on the screen
};
struct PopupMenuInfo {
  HMENU menu = nullptr;
  HWND owner = nullptr;
  RECT frame{};
  int hot = -1;  // the highlighted item, or -1
  std::vector<MenuItemInfo> items;
};
// The popup menu being shown now, if any.
std::optional<PopupMenuInfo> shown_popup_menu();
// The presented pixel (0xRRGGBB) of the shown menu at a screen point, or nullopt outside
// it.
std::optional<uint32_t> popup_menu_pixel(POINT screen);
// Clicks (press and release) the centre of the shown menu's item whose text matches.
// Answers false when no menu is shown or no item has that text.
bool click_menu_item(const std::u16string& text, Button button = Button::left);
// Clicks outside the shown menu (and every window), which cancels it.
void click_outside_menu();

// Makes the tray a host that draws icons' menus itself, as StatusNotifierItem hosts do.
void set_tray_host_draws_menus(bool draws);
// The host asks for the icon's menu, as it does when it is about to show it.
void tray_host_menu_request(HWND hwnd, UINT id);
// The menu the host was handed for the icon and shows now, if any (ids and
// screen rectangles are the layer's, not shown).
std::optional<std::vector<MenuItemInfo>> tray_host_menu(HWND hwnd, UINT id);
// The user closes the host's menu, choosing the item at `index`, or none with -1.
void tray_host_menu_close(HWND hwnd, UINT id, int index);
// How many times the layer gave up a host's menu or answered its request without one.
size_t tray_host_menu_ends();

// The icons the tray host (the headless driver) shows, with the layer's record of each; an
// icon the host shows but the layer no longer knows has a null window and id 0.
struct TrayIconInfo {
  HWND hwnd = nullptr;
  UINT id = 0;
  UINT callback_message = 0;
  UINT version = 0;
  std::u16string tooltip;  // what the host shows
  int image_size = 0;
};
std::vector<TrayIconInfo> tray_icons();

POINT cursor_pos();
void set_cursor_pos(POINT screen);
HWND foreground_window();
// The presented pixel (0xRRGGBB) at a point of a window's client area, read from what the
// driver last received, or nullopt outside it or before anything was presented.
std::optional<uint32_t> presented_pixel(HWND hwnd, POINT client);
// Whether a top-level window holds its client image in the layer; an idle window whose
// pixels the driver holds gives it back until it is drawn into again.
bool holds_window_image(HWND hwnd);
// Makes the headless screen's copy of presented pixels count as a display server's, kept
// outside the program, as the X server's are; off with each use_headless.
void presented_pixels_elsewhere(bool elsewhere);

// The message log. A recorder collects, from its creation until it is destroyed, every
// message that a window procedure receives (of one window, or of all with null).
enum class Delivery : uint8_t { sent, posted };
struct LoggedMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  Delivery delivery = Delivery::sent;
  bool operator==(const LoggedMessage&) const = default;
};
class MessageRecorder {
 public:
  explicit MessageRecorder(HWND hwnd);
  ~MessageRecorder();
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;
  const std::vector<LoggedMessage>& messages() const { return messages_; }
  // Only the message numbers, in order.
  std::vector<UINT> ids() const;
  // The entries of one message number.
  std::vector<LoggedMessage> of(UINT message) const;
  void clear() { messages_.clear(); }
  // Used by the layer as procedures receive messages.
  void add(const LoggedMessage& m);

 private:
  HWND hwnd_;
  std::vector<LoggedMessage> messages_;
};
// `auto log = record_messages(hwnd);` records until `log` goes out of scope.
inline MessageRecorder record_messages(HWND hwnd = nullptr) { return MessageRecorder(hwnd); }

// A message's name ("WM_CREATE"), or its number in hex.
std::string message_name(UINT message);
void PrintTo(const LoggedMessage& m, std::ostream* out);

}  // namespace win32::testing
