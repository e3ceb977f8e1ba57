// Drives a whole tray program on the headless screen: a test queues steps, and each step
// runs the next time the program's message loop (or a menu's modal loop) would wait for
// input. Steps inject input, post or send the platform's messages, and read what the
// program shows; the program itself runs only inside its own loop. Every session ends by
// checking that nothing the program made is alive.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "win32/testing.h"

namespace framework_test {

struct ScreenSetup {
  int width = 1920;
  int height = 1080;
  int dpi = 96;
};

class Session {
 public:
  explicit Session(ScreenSetup screen = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Queues a step for the next time the program waits for input.
  Session& then(std::function<void()> step);
  // Runs `program` (typically app.run(...)) with the queued steps. A program that still
  // waits for input after the last step has failed to end: the session reports it and lets
  // the loop see the display go away.
  int run(const std::function<int()>& program);
  // Makes window creation fail, as when the display refuses new windows.
  void refuse_windows(bool refuse);

  // How many distinct popup menus the program has shown while it waited.
  int menus_opened() const { return menus_opened_; }
  // The times `message` reached `window`'s procedure during run, in order.
  std::vector<win32::testing::LoggedMessage> messages_received(HWND window, UINT message) const;

 private:
  bool idle();

  std::vector<std::function<void()>> steps_;
  size_t next_step_ = 0;
  int menus_opened_ = 0;
  HMENU last_menu_ = nullptr;
  std::unique_ptr<win32::testing::MessageRecorder> recorder_;
};

HINSTANCE program_instance();

template <typename App>
int run_app(Session& session, App& app, int show_command = SW_SHOWNORMAL) {
  return session.run([&] { return app.run(program_instance(), show_command); });
}

// Queues the two steps that end a tray program the way its user does: the icon's menu,
// then "Exit".
void exit_through_tray_menu(Session& session);

// Input through the driver, as a user gives it. Points are device pixels of the client area.
void click(HWND window, int client_x, int client_y);
void double_click(HWND window, int client_x, int client_y);

enum class TrayEvent { right_click, context_menu_key, left_double_click, left_click, key_select };
// An event on the program's one notification-area icon.
void tray_event(TrayEvent event, POINT anchor = {0, 0});
// Chooses an item of the shown popup menu by its text; fails the test when there is none.
void choose_menu_item(const std::u16string& text);

// What the program shows.
std::vector<HWND> top_level_windows();
std::u16string text_of(HWND window);
// A child window's rectangle in its parent's client coordinates.
RECT child_rect(HWND parent, HWND child);

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB
  COLORREF at(int x, int y) const;
};
// The last frame the program presented for a window's client area.
Image window_image(HWND window);

// Everything alive that a program can leak: windows, menus and GDI objects.
struct LiveObjects {
  size_t windows = 0;
  size_t menus = 0;
  win32::testing::GdiCounts gdi;
  bool operator==(const LiveObjects&) const = default;
};
LiveObjects live_objects();
void PrintTo(const LiveObjects& live, std::ostream* out);

}  // namespace framework_test
