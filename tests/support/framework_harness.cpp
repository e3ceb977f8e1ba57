/*
 * Runs a test's queued steps from inside the program's own message loop and checks what the
 * program leaves behind. run() hands idle() to the driver, which calls it when the program would
 * wait; one call runs one step, and returning false takes the display away. The free functions are
 * the material for steps: some inject input, others read back what is shown. They hold no state
 * and work on the screen that the living Session installed.
 */
#include "support/framework_harness.h"

#include <gtest/gtest.h>

#include <ostream>

#include "driver/headless/headless_driver.h"

namespace framework_test {

namespace t = win32::testing;

Session::Session(ScreenSetup screen) { t::use_headless(screen.width, screen.height, screen.dpi); }

Session::~Session() {
  // Whatever ended the program, it must not leave a window, a menu or a GDI object behind.
  const LiveObjects live = live_objects();
  // EXPECT instead of ASSERT: one leak does not hide the other counts, and the teardown below
  // still runs.
  EXPECT_EQ(live.windows, 0u) << "windows left alive";
  EXPECT_EQ(live.menus, 0u) << "menus left alive";
  EXPECT_EQ(live.gdi.total(), 0u) << "GDI objects left alive: " << live.gdi;
  recorder_.reset();
  t::on_idle(nullptr);
  t::reset_layer();
}

Session& Session::then(std::function<void()> step) {
  steps_.push_back(std::move(step));
  return *this;
}

bool Session::idle() {
  // A popup menu waits inside its own modal loop; seeing a new menu handle there is how a
  // test learns that a menu was opened.
  if (const auto menu = t::shown_popup_menu()) {
    // The same menu can be seen on many idle calls, so only a changed handle counts. Handles A, A,
    // none, A count as two menus, because the gap clears last_menu_.
    if (menu->menu != last_menu_) ++menus_opened_;
    last_menu_ = menu->menu;
  } else {
    last_menu_ = nullptr;
  }
  if (next_step_ == steps_.size()) {
    ADD_FAILURE() << "the program still waits for input after the last of " << steps_.size() << " steps";
    return false;
  }
  // The index moves on before the step runs, so a step that enters a nested loop continues with
  // the next step instead of repeating itself.
  steps_[next_step_++]();
  // The driver asks again at once while its queue stays empty, so a step that only posted
  // a message or invalidated a window would be followed by the next step before the program
  // saw either. An empty event hands control back to the program's loop first.
  if (auto* driver = dynamic_cast<win32::HeadlessDriver*>(win32::display_driver())) {
    driver->inject([](win32::InputSink&) {});
  }
  return true;
}

// Each run starts a fresh message log, but next_step_ carries on, so a second run takes only the
// steps added since. The callback captures this and is removed before returning.
int Session::run(const std::function<int()>& program) {
  recorder_ = std::make_unique<t::MessageRecorder>(nullptr);
  t::on_idle([this] { return idle(); });
  const int result = program();
  t::on_idle(nullptr);
  EXPECT_EQ(next_step_, steps_.size()) << "the program ended before all steps ran";
  return result;
}

void Session::refuse_windows(bool refuse) { t::set_refuse_surfaces(refuse); }

std::vector<t::LoggedMessage> Session::messages_received(HWND window, UINT message) const {
  std::vector<t::LoggedMessage> received;
  if (!recorder_) return received;
  for (const t::LoggedMessage& m : recorder_->messages()) {
    if (m.hwnd == window && m.message == message) received.push_back(m);
  }
  return received;
}

HINSTANCE program_instance() { return GetModuleHandleW(nullptr); }

// Two steps are needed because the menu is open only once the program has handled the tray event;
// the second step then runs in the menu's modal loop.
void exit_through_tray_menu(Session& session) {
  session.then([] { tray_event(TrayEvent::right_click); }).then([] { choose_menu_item(u"Exit"); });
}

void click(HWND window, int client_x, int client_y) { t::click_client(window, {client_x, client_y}); }

void double_click(HWND window, int client_x, int client_y) {
  t::double_click_client(window, {client_x, client_y});
}

void tray_event(TrayEvent event, POINT anchor) {
  const std::vector<t::TrayIconInfo> icons = t::tray_icons();
  // ASSERT leaves only this function, which keeps icons[0] from being read on an empty list; the
  // calling step goes on.
  ASSERT_EQ(icons.size(), 1u) << "the program should show exactly one notification-area icon";
  const HWND owner = icons[0].hwnd;
  const UINT id = icons[0].id;
  switch (event) {
    case TrayEvent::right_click:
      t::tray_right_click(owner, id, anchor);
      break;
    case TrayEvent::context_menu_key:
      t::tray_context_menu_key(owner, id, anchor);
      break;
    case TrayEvent::left_double_click:
      t::tray_left_double_click(owner, id, anchor);
      break;
    case TrayEvent::left_click:
      t::tray_left_click(owner, id, anchor);
      break;
    case TrayEvent::key_select:
      t::tray_key_select(owner, id, anchor);
      break;
  }
}

void choose_menu_item(const std::u16string& text) {
  EXPECT_TRUE(t::click_menu_item(text)) << "no shown menu has an item \"" << testing::PrintToString(text) << "\"";
}

std::vector<HWND> top_level_windows() {
  std::vector<HWND> windows;
  for (const t::SurfaceInfo& surface : t::top_level_surfaces()) windows.push_back(surface.hwnd);
  return windows;
}

std::u16string text_of(HWND window) {
  std::u16string text(1024, u'\0');
  // The buffer also has to hold the terminator, so text beyond 1023 characters is cut.
  const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return text;
}

RECT child_rect(HWND parent, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  const auto surface = t::surface_of(parent);
  if (!surface) {
    ADD_FAILURE() << "the parent is not a shown top-level window";
    return r;
  }
  // Moves the child from screen to client coordinates: a child at 110,140 under a client origin of
  // 100,130 comes out at 10,10.
  const LONG dx = surface->client.left;
  const LONG dy = surface->client.top;
  return RECT{r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
}

// Pixels are stored row by row, and x and y must lie inside the image. COLORREF keeps red in the
// low byte, so 0x7C4DFF becomes 0x00FF4D7C.
COLORREF Image::at(int x, int y) const {
  const uint32_t p = rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

Image window_image(HWND window) {
  Image image;
  RECT client{};
  GetClientRect(window, &client);
  image.width = client.right;
  image.height = client.bottom;
  image.rgb.reserve(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const auto pixel = t::presented_pixel(window, {x, y});
      if (!pixel) {
        // The first missing pixel ends the read, so an unpainted window gives one failure and an
        // empty image, not a failure per pixel.
        ADD_FAILURE() << "nothing presented at " << x << "," << y;
        return Image{};
      }
      image.rgb.push_back(*pixel);
    }
  }
  return image;
}

LiveObjects live_objects() { return LiveObjects{t::live_windows(), t::live_menus(), t::gdi_live_objects()}; }

void PrintTo(const LiveObjects& live, std::ostream* out) {
  *out << "{windows " << live.windows << ", menus " << live.menus << ", gdi " << live.gdi << "}";
}

}  // namespace framework_test
