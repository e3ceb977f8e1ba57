// The Wayland display driver: every top-level window an xdg_toplevel (title, the class as
// app_id, the owner as parent, fixed sizes as equal minimum and maximum), frames in shared
// memory at the scale of the output the program starts on (the process's DPI is 96 times
// that scale), input from the seat's pointer and keyboard, and notification-area icons as
// StatusNotifierItems. A fractional scale is read from xdg-output's logical size (wl_output
// only tells it rounded up) and frames drawn at it are shown through the viewporter, so
// that every pixel stays the program's own.
//
// What Wayland does not let a client do, and what the driver answers instead:
// - Place its windows. The compositor chooses where a window goes and never says; the
//   layer's window rectangle keeps the place it asked for, so GetWindowRect stays
//   consistent, and the screen is the first output's logical size in the process's pixels.
// - Know the pointer outside its own surfaces. cursor_position answers where the pointer
//   was last seen over one of them.
// - Take the focus. activate asks through xdg-activation where the compositor offers it
//   (with the latest input serial, or the launcher's XDG_ACTIVATION_TOKEN for the first
//   window) and asks nothing otherwise; the compositor may still decline.
// - Know it was minimised. set_minimized is a request the compositor may ignore and it
//   reports no minimised state, so the driver never reports one either; the layer still
//   sends WM_SIZE SIZE_MINIMIZED for its own ShowWindow(SW_MINIMIZE).
// - Open a surface with no parent above everything. Popup menus and tooltips are refused
//   (create_surface answers 0): the notification icon's menu and tooltip are drawn by the
//   host from what the StatusNotifierItem exports.
// - Follow a window to an output of another scale. The DPI a Win32 program reads at start
//   is the one it keeps, so frames stay at the first output's scale and the compositor
//   scales them elsewhere; the per-surface fractional-scale protocol is not used for the
//   same reason.
// Deliberately not: several seats, drag and drop, clipboards, key repeat.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/wake_pipe.h"
#include "driver/wayland/wayland_connection.h"
#include "driver/wayland/wayland_decoration.h"
#include "driver/wayland/wayland_scale.h"
#include "driver/wayland/wayland_seat.h"
#include "driver/wayland/wayland_shm.h"
#include "driver/wayland/wayland_toplevel.h"

namespace win32 {

class WaylandActivation;
class WaylandTray;

class WaylandDriver final : public Driver, private WaylandSeatListener, private WaylandToplevelListener {
 public:
  // Who draws the windows' frames: the compositor where it offers to (xdg-decoration), or
  // always the driver, as on a compositor that does not offer it.
  enum class Frames : uint8_t { compositor_first, own };

  // Null, with one line on stderr saying what is wrong and what to do, when no compositor
  // can be reached or it lacks what the driver needs.
  static std::unique_ptr<Driver> open(Frames frames = Frames::compositor_first);
  ~WaylandDriver() override;
  WaylandDriver(const WaylandDriver&) = delete;
  WaylandDriver& operator=(const WaylandDriver&) = delete;

  const char* name() const override { return "wayland"; }
  void set_input_sink(InputSink* sink) override { sink_ = sink; }

  ScreenRect primary_screen() const override;
  int dpi() const override { return scale_.dpi(); }
  uint32_t double_click_time_ms() const override { return double_click_ms; }
  ScreenPoint cursor_position() override { return pointer_screen_; }

  SurfaceId create_surface(const SurfaceParams& params) override;
  void destroy_surface(SurfaceId surface) override;
  void set_title(SurfaceId surface, const std::u16string& title) override;
  void set_geometry(SurfaceId surface, const ScreenRect& frame, const ScreenRect& client) override;
  void show(SurfaceId surface, ShowState state, bool activate) override;
  void activate(SurfaceId surface) override;
  void present(SurfaceId surface, const PixelView& pixels, const ScreenRect& dirty) override;

  bool wait_events() override;
  void poll_events() override;
  void wake() override;

  bool tray_add(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) override;
  void tray_update(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) override;
  void tray_remove(TrayIconId icon) override;
  bool tray_menu_begin(TrayIconId icon, const std::vector<TrayMenuItem>& items) override;
  void tray_menu_end(TrayIconId icon) override;

 private:
  // The compositor keeps no setting for it; this is the platform's default.
  static constexpr uint32_t double_click_ms = 500;

  struct Surface {
    Surface(SurfaceId id, const SurfaceParams& params, WaylandDriver& driver);
    SurfaceId id;
    SurfaceParams params;
    ShowState requested = ShowState::hidden;
    std::unique_ptr<WaylandToplevel> toplevel;
    ShmBufferSet buffers;
    // The frame drawn last, whole: what a newly mapped surface shows first.
    ShmBuffer* last = nullptr;
    ScreenRect last_client;  // where the client area lies in it
    bool last_framed = false;
    bool focused = false;
    FrameHit pressed = FrameHit::none;
  };

  explicit WaylandDriver(std::unique_ptr<WaylandConnection> connection);
  bool initialise();

  Surface* find(SurfaceId id);
  Surface* find(wl_surface* surface);
  bool draws_frame(const Surface& s) const;
  int32_t logical(int32_t pixels) const { return scale_.logical(pixels); }
  void update_fixed_size(Surface& s);
  void map(Surface& s);
  // Composes a frame from the client pixels given (or, with none, those of the last frame)
  // and shows it when the surface is mapped.
  void draw(Surface& s, const PixelView* pixels, const ScreenRect& dirty);
  InputSink* sink();

  // WaylandToplevelListener
  void toplevel_configured(WaylandToplevel& toplevel) override;
  void toplevel_close(WaylandToplevel& toplevel) override;
  // WaylandSeatListener
  void pointer_enter(wl_surface* surface, double x, double y) override;
  void pointer_leave(wl_surface* surface) override;
  void pointer_motion(double x, double y, uint32_t time_ms) override;
  void pointer_button(MouseButton button, bool pressed, uint32_t time_ms) override;
  void keyboard_focus(wl_surface* surface, bool entered) override;
  void key(Key key, char32_t text, bool pressed, uint32_t time_ms) override;
  void frame_button(Surface& s, FrameHit hit, bool pressed);

  // The event loop.
  bool check_connection();
  bool dispatch_pending();
  bool flush();

  std::unique_ptr<WaylandConnection> connection_;
  wl_event_queue* release_queue_ = nullptr;
  WaylandScale scale_;
  InputSink* sink_ = nullptr;
  bool delivered_ = false;
  bool lost_ = false;
  WakePipe wake_pipe_;
  SurfaceId next_id_ = 1;
  std::map<SurfaceId, std::unique_ptr<Surface>> surfaces_;
  SurfaceId pointer_surface_ = 0;
  ScreenPoint pointer_local_;  // in the frame's pixels
  ScreenPoint pointer_screen_;
  SurfaceId pointer_press_surface_ = 0;  // where the buttons held down were pressed
  bool pointer_press_in_frame_ = false;
  int buttons_down_ = 0;
  SurfaceId keyboard_surface_ = 0;
  bool refused_popups_ = false;
  // Hidden surfaces that had the focus, to be reported as losing it.
  std::vector<SurfaceId> focus_lost_;
  std::unique_ptr<WaylandSeat> seat_;
  std::unique_ptr<WaylandActivation> activation_;
  std::unique_ptr<WaylandTray> tray_;
};

}  // namespace win32
