// The display-driver interface. The layer (user, gdi, shell) reaches the screen only
// through it; a driver reports raw input through an InputSink and never calls a window
// procedure or knows what a message is. One driver is active per process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace win32 {

using SurfaceId = uint32_t;   // 0 is never a surface
using TrayIconId = uint32_t;  // 0 is never an icon

struct ScreenPoint {
  int32_t x = 0;
  int32_t y = 0;
};

struct ScreenRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
};

enum class SurfaceKind : uint8_t {
  // A managed top-level window: the window manager may frame, move and iconify it.
  top_level,
  // A popup menu: not managed, stacked above everything, and while it is shown the
  // pointer and keyboard are grabbed so that presses outside it reach it too.
  popup_menu,
  // A tooltip: not managed, never takes input or focus.
  tooltip,
};

struct SurfaceParams {
  SurfaceKind kind = SurfaceKind::top_level;
  std::u16string title;
  std::u16string class_name;
  SurfaceId owner = 0;
  // The window rectangle as the layer computes it (frame included) and the client
  // rectangle inside it, both in screen coordinates. A driver whose window manager draws
  // the frame sizes its window to the client rectangle and asks for the frame's top-left
  // to land at frame.left, frame.top.
  ScreenRect frame;
  ScreenRect client;
  bool minimize_box = false;
  bool close_box = false;
  bool resizable = false;
};

enum class ShowState : uint8_t { hidden, normal, minimized };

// Pixels as 32-bit words 0xAARRGGBB (cairo's ARGB32 layout, premultiplied), rows `stride`
// bytes apart. The driver copies what it needs before present() returns.
struct PixelView {
  const uint32_t* data = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
};

// A square icon image, 0xAARRGGBB straight (not premultiplied) alpha, row-major.
struct IconImage {
  int32_t size = 0;
  std::vector<uint32_t> argb;
};

enum class MouseButton : uint8_t { left, right, middle };

// Keys the layer gives meaning to; everything else arrives as `other` with its text.
enum class Key : uint8_t { other, space, enter, escape, tab, up, down, left, right, menu, f4, f10, alt, shift, control };

enum class TrayInput : uint8_t {
  left_down,
  left_up,
  left_double,  // the second press of a double click, timed by the driver or the host
  right_down,
  right_up,
  context_menu,  // the menu key or a host's request for the icon's menu
  select,        // a single activation that is not a double click (keyboard select)
  hover,         // the pointer rests on the icon (for hosts without tooltips of their own)
  // A host that draws the icon's menu itself needs its items now (it is about to show the
  // menu, or was just shown one). The layer asks the program for the menu as a right click
  // does, and the program's TrackPopupMenu then hands it to tray_menu_begin.
  menu_request,
};

// An item of a menu that the tray host draws, as the program built it. `text` keeps the
// platform's mnemonic marks ("&Open").
struct TrayMenuItem {
  std::u16string text;
  bool separator = false;
  bool enabled = true;
  bool checked = false;
};

// Implemented by the layer. Every call happens inside Driver::wait_events or
// Driver::poll_events, on the thread that calls them.
class InputSink {
 public:
  virtual ~InputSink() = default;
  // `local` is relative to the surface's client area; `screen` is the same point on the
  // screen. While a popup menu holds the grab, presses anywhere arrive on the popup.
  virtual void input_button(SurfaceId surface, ScreenPoint local, ScreenPoint screen, MouseButton button,
                            bool pressed, uint32_t time_ms) = 0;
  virtual void input_motion(SurfaceId surface, ScreenPoint local, ScreenPoint screen, uint32_t time_ms) = 0;
  virtual void input_key(SurfaceId surface, Key key, char32_t text, bool pressed, uint32_t time_ms) = 0;
  // The close box or the window manager's close command.
  virtual void input_close_requested(SurfaceId surface) = 0;
  // The window manager iconified or de-iconified the surface on its own.
  virtual void input_minimized(SurfaceId surface) = 0;
  virtual void input_restored(SurfaceId surface) = 0;
  // The window manager moved the surface; the new frame top-left in screen coordinates.
  virtual void input_moved(SurfaceId surface, ScreenPoint frame_top_left) = 0;
  virtual void input_focus(SurfaceId surface, bool focused) = 0;
  // A popup menu lost its grab (another client took it): the menu should close.
  virtual void input_grab_lost(SurfaceId surface) = 0;
  virtual void input_tray(TrayIconId icon, TrayInput event, ScreenPoint anchor, uint32_t time_ms) = 0;
  // The host's menu that tray_menu_begin gave it closed: with the item at `chosen` (an
  // index into the items given) picked, or with none (-1).
  virtual void input_tray_menu_done(TrayIconId /*icon*/, int /*chosen*/) {}
  // The display went away for good; no event follows.
  virtual void input_display_lost(const std::string& reason) = 0;
};

class Driver {
 public:
  virtual ~Driver() = default;

  virtual const char* name() const = 0;
  virtual void set_input_sink(InputSink* sink) = 0;

  // Screen
  virtual ScreenRect primary_screen() const = 0;
  // The monitor that holds a point (menus stay on it); the primary one for a point on none.
  virtual ScreenRect monitor_at(ScreenPoint /*point*/) const { return primary_screen(); }
  virtual int dpi() const = 0;
  virtual uint32_t double_click_time_ms() const = 0;
  virtual ScreenPoint cursor_position() = 0;

  // Surfaces. create_surface answers 0 when the surface cannot be made.
  virtual SurfaceId create_surface(const SurfaceParams& params) = 0;
  virtual void destroy_surface(SurfaceId surface) = 0;
  virtual void set_title(SurfaceId surface, const std::u16string& title) = 0;
  // The images of a top-level surface's icon for the window manager's frame and task list,
  // one per size, smallest first; empty takes the icon away. A driver whose display has no
  // window icons ignores them.
  virtual void set_icon(SurfaceId /*surface*/, const std::vector<IconImage>& /*images*/) {}
  virtual void set_geometry(SurfaceId surface, const ScreenRect& frame, const ScreenRect& client) = 0;
  virtual void show(SurfaceId surface, ShowState state, bool activate) = 0;
  virtual void activate(SurfaceId surface) = 0;
  // Copies the client-area pixels to the screen; `dirty` is the part that changed, in
  // client coordinates. A driver may present more than asked, never less.
  virtual void present(SurfaceId surface, const PixelView& pixels, const ScreenRect& dirty) = 0;
  // Whether the driver keeps every pixel last presented on the surface, at this size, and
  // can give them back through read_presented.
  virtual bool holds_presented(SurfaceId /*surface*/, int32_t /*width*/, int32_t /*height*/) const { return false; }
  // Whether those pixels live outside this process (a display server's memory): only then
  // does a window that gives its own image back while the program sleeps save memory.
  virtual bool holds_presented_elsewhere() const { return false; }
  // Copies those pixels into `to` (`stride` bytes a row); false, `to` untouched, when the
  // driver no longer has them.
  virtual bool read_presented(SurfaceId /*surface*/, uint32_t* /*to*/, int32_t /*width*/, int32_t /*height*/,
                              int32_t /*stride*/) {
    return false;
  }

  // Events. wait_events sleeps until at least one event has been delivered to the sink and
  // answers false once the display is gone (after input_display_lost). poll_events delivers
  // what is pending without sleeping.
  virtual bool wait_events() = 0;
  virtual void poll_events() = 0;
  // Makes a blocked wait_events return; safe to call from inside the sink.
  virtual void wake() = 0;

  // Notification-area icons. tray_add answers false only when the driver has no way at all
  // to show icons; an icon added while no host is running appears once one starts.
  virtual bool tray_add(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) = 0;
  virtual void tray_update(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) = 0;
  virtual void tray_remove(TrayIconId icon) = 0;
  // Menus drawn by the tray host. After a menu_request for the icon, the program's menu is
  // handed here; true means the host shows it (or has just been given it) and will answer
  // with input_tray_menu_done. false, the default, leaves the layer to draw its own popup.
  virtual bool tray_menu_begin(TrayIconId /*icon*/, const std::vector<TrayMenuItem>& /*items*/) { return false; }
  // The program stopped waiting for the menu given (its owner went away, the program
  // quits), or answered a menu_request without one; no input_tray_menu_done follows.
  virtual void tray_menu_end(TrayIconId /*icon*/) {}
};

// The process's driver, opened on first use: the one W32_DRIVER names (wayland, x11 or
// headless), a test's installed one, or else the session's: wayland when WAYLAND_DISPLAY is
// set, x11 when DISPLAY is, wayland when only the compositor's default socket exists.
// Answers null when the display cannot be opened; the reason has then been written to
// stderr once.
Driver* display_driver();

// Replaces the process's driver (tests). Takes ownership; null closes the current one.
void install_display_driver(std::unique_ptr<Driver> driver);

}  // namespace win32
