// The headless driver: a virtual screen in memory for tests and tools.
// Implements surfaces (geometry, visibility, activation, owner, the last presented pixels),
// an injected input queue, and tray icons that a test can read and press.
// Deliberately not: timing or threads. Nothing happens unless a test injects it, and
// wait_events never sleeps: with nothing queued it asks the idle hook once (which may
// inject input or act on the program directly), and without one it reports the display
// gone. Run from the command line (W32_DRIVER=headless), the program therefore ends as soon
// as it waits, and says so.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <variant>

#include "driver/driver.h"

namespace win32 {

class HeadlessDriver final : public Driver {
 public:
  struct Surface {
    SurfaceParams params;
    ShowState state = ShowState::hidden;
    bool active = false;
    // The last presented client-area pixels, 0xAARRGGBB, width x height of the client.
    std::unique_ptr<uint32_t[]> pixels;
    int32_t pixels_width = 0;
    int32_t pixels_height = 0;
    // Every pixel has been presented at least once since the size last changed.
    bool pixels_whole = false;
    uint64_t present_count = 0;
    // The window icon's images, as the layer last set them.
    std::vector<IconImage> icon;
  };
  struct TrayIcon {
    IconImage image;
    std::u16string tooltip;
  };
  using Event = std::function<void(InputSink&)>;

  HeadlessDriver(int screen_width, int screen_height, int dpi);
  ~HeadlessDriver() override;
  // W32_SCREEN=WIDTHxHEIGHT (default 1920x1080, each side 1 to 32767) and W32_DPI (default 96,
  // 24 to 960). A value that is not whole or out of range is refused on stderr and the
  // default kept. A driver made this way says on stderr why the program ends when its input
  // runs out.
  static std::unique_ptr<HeadlessDriver> from_environment();

  const char* name() const override { return "headless"; }
  void set_input_sink(InputSink* sink) override { sink_ = sink; }
  ScreenRect primary_screen() const override { return {0, 0, width_, height_}; }
  ScreenRect monitor_at(ScreenPoint point) const override;
  int dpi() const override { return dpi_; }
  uint32_t double_click_time_ms() const override { return 500; }
  ScreenPoint cursor_position() override { return cursor_; }

  SurfaceId create_surface(const SurfaceParams& params) override;
  void destroy_surface(SurfaceId surface) override;
  void set_title(SurfaceId surface, const std::u16string& title) override;
  void set_icon(SurfaceId surface, const std::vector<IconImage>& images) override;
  void set_geometry(SurfaceId surface, const ScreenRect& frame, const ScreenRect& client) override;
  void show(SurfaceId surface, ShowState state, bool activate) override;
  void activate(SurfaceId surface) override;
  void present(SurfaceId surface, const PixelView& pixels, const ScreenRect& dirty) override;
  bool holds_presented(SurfaceId surface, int32_t width, int32_t height) const override;
  bool read_presented(SurfaceId surface, uint32_t* to, int32_t width, int32_t height, int32_t stride) override;
  // The screen's copy is in this process, so by default giving a window's image back saves
  // nothing; a test of that policy makes the screen stand for a display server.
  bool holds_presented_elsewhere() const override { return presented_elsewhere_; }
  void set_presented_elsewhere(bool elsewhere) { presented_elsewhere_ = elsewhere; }

  bool wait_events() override;
  void poll_events() override;
  void wake() override {}

  bool tray_add(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) override;
  void tray_update(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) override;
  void tray_remove(TrayIconId icon) override;
  // Taken only when a test makes the tray a host that draws menus.
  bool tray_menu_begin(TrayIconId icon, const std::vector<TrayMenuItem>& items) override;
  void tray_menu_end(TrayIconId icon) override;

  // For the testing header.
  void set_screen(int width, int height, int dpi);
  void set_cursor(ScreenPoint p) { cursor_ = p; }
  void inject(Event event) { queue_.push_back(std::move(event)); }
  // Called by wait_events whenever the queue is empty; answers false when the test has
  // nothing more to inject.
  void set_idle_hook(std::function<bool()> hook) { idle_ = std::move(hook); }
  void set_refuse_surfaces(bool refuse) { refuse_surfaces_ = refuse; }
  // The next wait reports the display gone.
  void lose_display() { lose_requested_ = true; }
  // The active top-level surface, or 0.
  SurfaceId active_surface() const;
  void set_tray_available(bool available) { tray_available_ = available; }
  // Further monitors beside the primary screen, for placement on the monitor of a point.
  void set_other_monitors(std::vector<ScreenRect> monitors) { other_monitors_ = std::move(monitors); }
  void set_tray_draws_menus(bool draws) { tray_draws_menus_ = draws; }
  // The menus the host shows now, by icon, and how many times the layer ended a menu or
  // answered a request without one.
  const std::map<TrayIconId, std::vector<TrayMenuItem>>& tray_menus() const { return tray_menus_; }
  size_t tray_menu_ends() const { return tray_menu_ends_; }
  void close_tray_menu(TrayIconId icon) { tray_menus_.erase(icon); }
  const Surface* surface(SurfaceId id) const;
  const std::map<SurfaceId, Surface>& surfaces() const { return surfaces_; }
  const std::map<TrayIconId, TrayIcon>& tray_icons() const { return tray_; }
  uint32_t now_ms() { return clock_ms_ += 10; }
  void advance_clock(uint32_t ms) { clock_ms_ += ms; }
  uint32_t clock_ms() const { return clock_ms_; }
  // The topmost shown surface at a screen point (popups first, then the active one), or 0.
  SurfaceId surface_at(ScreenPoint p) const;
  // The popup surface currently grabbing input, or 0.
  SurfaceId grabbing_popup() const;
  // Pointer input as a display delivers it: to the popup holding the grab, else to the
  // surface that took a press while any button is held, else to the surface under the
  // point; nothing when no surface is there. Moves the cursor to the point.
  void deliver_button(ScreenPoint p, MouseButton button, bool pressed);
  void deliver_motion(ScreenPoint p);

 private:
  InputSink* sink_ = nullptr;
  bool presented_elsewhere_ = false;
  int width_;
  int height_;
  int dpi_;
  ScreenPoint cursor_{};
  SurfaceId next_id_ = 1;
  std::map<SurfaceId, Surface> surfaces_;
  std::vector<SurfaceId> stacking_;  // bottom to top
  std::map<TrayIconId, TrayIcon> tray_;
  std::map<TrayIconId, std::vector<TrayMenuItem>> tray_menus_;
  size_t tray_menu_ends_ = 0;
  bool tray_draws_menus_ = false;
  std::deque<Event> queue_;
  std::function<bool()> idle_;
  SurfaceId pointer_target(ScreenPoint p) const;
  void deliver_pointer(ScreenPoint p, SurfaceId target, const std::function<void(SurfaceId, ScreenPoint)>& send);

  SurfaceId pressed_surface_ = 0;
  unsigned buttons_held_ = 0;
  bool lost_ = false;
  bool lose_requested_ = false;
  bool refuse_surfaces_ = false;
  bool tray_available_ = true;
  std::vector<ScreenRect> other_monitors_;
  bool says_why_it_ends_ = false;
  uint32_t clock_ms_ = 1000;
};

}  // namespace win32
