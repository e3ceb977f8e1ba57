// The X11 display driver (xcb): managed top-level windows with the hints a fixed-size
// dialog-like window needs, popup menus and tooltips as override-redirect windows, pixels
// kept in a server pixmap per surface, input through xkbcommon, the screen through RandR,
// and notification-area icons handed to X11Tray.
// Deliberately not: resizing by the user, input methods, drag and drop, clipboards, or more
// than the default screen of the display.
#pragma once

#include <xcb/xcb.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "driver/driver.h"
#include "driver/wake_pipe.h"
#include "driver/x11/x11_atoms.h"
#include "driver/x11/x11_backing.h"
#include "driver/x11/x11_reply.h"
#include "driver/x11/x11_screen.h"

namespace win32 {

class X11Keyboard;
class X11Tray;

class X11Driver final : public Driver {
 public:
  // Null, with one line on stderr saying what is wrong and what to do, when the display
  // named by DISPLAY cannot be opened or used.
  static std::unique_ptr<Driver> open();
  ~X11Driver() override;
  X11Driver(const X11Driver&) = delete;
  X11Driver& operator=(const X11Driver&) = delete;

  const char* name() const override { return "x11"; }
  void set_input_sink(InputSink* sink) override { sink_ = sink; }

  ScreenRect primary_screen() const override;
  ScreenRect monitor_at(ScreenPoint point) const override;
  int dpi() const override;
  uint32_t double_click_time_ms() const override { return double_click_ms_; }
  ScreenPoint cursor_position() override;

  SurfaceId create_surface(const SurfaceParams& params) override;
  void destroy_surface(SurfaceId surface) override;
  void set_title(SurfaceId surface, const std::u16string& title) override;
  void set_icon(SurfaceId surface, const std::vector<IconImage>& images) override;
  void set_geometry(SurfaceId surface, const ScreenRect& frame, const ScreenRect& client) override;
  void show(SurfaceId surface, ShowState state, bool activate) override;
  void activate(SurfaceId surface) override;
  void present(SurfaceId surface, const PixelView& pixels, const ScreenRect& dirty) override;
  bool holds_presented(SurfaceId surface, int32_t width, int32_t height) const override;
  bool holds_presented_elsewhere() const override { return true; }
  bool read_presented(SurfaceId surface, uint32_t* to, int32_t width, int32_t height, int32_t stride) override;

  bool wait_events() override;
  void poll_events() override;
  void wake() override;

  bool tray_add(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) override;
  void tray_update(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) override;
  void tray_remove(TrayIconId icon) override;
  bool tray_menu_begin(TrayIconId icon, const std::vector<TrayMenuItem>& items) override;
  void tray_menu_end(TrayIconId icon) override;

  // The X window behind a surface, or XCB_NONE; for tests that look at it from outside.
  xcb_window_t window_of(SurfaceId surface) const;

 private:
  struct FrameExtents {
    int32_t left = 0, right = 0, top = 0, bottom = 0;
  };
  struct Surface {
    SurfaceId id = 0;
    xcb_window_t window = XCB_NONE;
    SurfaceParams params;
    // What the layer asked for last, and what the window manager says the window is.
    ShowState requested = ShowState::hidden;
    ShowState observed = ShowState::hidden;
    bool activate_when_mapped = false;
    bool grabbing = false;
    bool have_extents = false;
    FrameExtents extents;
    std::unique_ptr<X11Backing> backing;
  };
  using Event = XcbReply<xcb_generic_event_t>;

  X11Driver(XcbConnection connection, xcb_screen_t* screen, int screen_number, std::string display_name);
  bool initialise();

  Surface* find(SurfaceId id);
  Surface* find_window(xcb_window_t window);
  Surface* grabbing_popup();
  uint32_t event_mask_for(SurfaceKind kind) const;
  void show_top_level(Surface& s, ShowState state, bool activate);
  void show_override(Surface& s, bool visible);
  void withdraw(Surface& s);
  void send_active_window(Surface& s);
  void send_to_root(xcb_window_t window, xcb_atom_t type, const uint32_t (&data)[5]);
  bool grab_input(Surface& s);
  void release_grab(Surface& s);
  xcb_timestamp_t server_time();

  // Event handling; each answers whether something reached the sink.
  bool drain_events();
  bool dispatch(const xcb_generic_event_t* event);
  // The surface a pointer event belongs to (the grabbing menu first) and its point there.
  Surface* pointer_target(xcb_window_t window, int16_t event_x, int16_t event_y, int16_t root_x, int16_t root_y,
                          ScreenPoint& local, ScreenPoint& screen);
  bool on_button(const xcb_button_press_event_t* e, bool pressed);
  bool on_motion(const xcb_motion_notify_event_t* e);
  bool on_key(const xcb_key_press_event_t* e, bool pressed);
  bool on_focus(const xcb_focus_in_event_t* e, bool focused);
  bool on_client_message(const xcb_client_message_event_t* e);
  bool on_property(const xcb_property_notify_event_t* e);
  bool on_configure(const xcb_configure_notify_event_t* e);
  bool on_map(const xcb_map_notify_event_t* e);
  bool on_unmap(const xcb_unmap_notify_event_t* e);
  void on_error(const xcb_generic_error_t* e);
  bool refresh_wm_state(Surface& s);
  void refresh_frame_extents(Surface& s);
  bool report_frame_position(Surface& s, ScreenPoint client_on_root);
  bool deliver_pending();
  bool check_connection();
  void note_time(xcb_timestamp_t time);

  XcbConnection connection_;
  xcb_screen_t* screen_;
  int screen_number_;
  std::string display_name_;
  X11Atoms atoms_;
  X11ScreenInfo screen_info_;
  X11PixelTransport transport_;
  xcb_window_t leader_ = XCB_NONE;
  bool leader_named_ = false;
  std::unique_ptr<X11Keyboard> keyboard_;
  std::unique_ptr<X11Tray> tray_;
  InputSink* sink_ = nullptr;
  uint32_t double_click_ms_ = 400;
  xcb_timestamp_t last_time_ = XCB_CURRENT_TIME;
  SurfaceId next_id_ = 1;
  std::map<SurfaceId, std::unique_ptr<Surface>> surfaces_;
  std::unordered_map<xcb_window_t, SurfaceId> by_window_;
  // Events read while waiting for something else (a timestamp), handled first next time.
  std::deque<Event> pending_events_;
  // Grabs that failed in show(); reported from the next event wait, where the sink may be called.
  std::vector<SurfaceId> pending_grab_lost_;
  WakePipe wake_pipe_;
  bool lost_ = false;
};

}  // namespace win32
