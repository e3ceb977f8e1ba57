/*
 * Connects to the X server, rejects a display whose pixels would need converting, and turns
 * surface and tray calls into X requests. `open()` checks the display before it builds a driver,
 * and `initialise()` then fills in the shared state (atoms, screen facts, pixel transport,
 * keyboard, tray) in an order that saves round trips. A surface lives in `surfaces_` under its id,
 * and `by_window_` leads from an X window back to that id, so creation and destruction must change
 * both. Pixels go through the surface's backing, which draws with the connection's one transport.
 * Once `lost_` is set, creating, presenting and tray calls do nothing or report failure.
 */
#include "driver/x11/x11_driver.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "driver/x11/x11_first_frame.h"
#include "driver/x11/x11_keyboard.h"
#include "driver/x11/x11_screen.h"
#include "driver/x11/x11_text.h"
#include "driver/x11/x11_tray.h"
#include "driver/x11/x11_wm_hints.h"
#include "driver/x11/x11_xsettings.h"

namespace win32 {
namespace {

// Printing a null pointer with %s is undefined, so a null name becomes an empty string.
const char* display_label(const char* name) { return name ? name : ""; }

// The default visual must store pixels as cairo does (32-bit words, 8 bits per channel in
// the usual places, host byte order): the driver then copies images without converting.
bool visual_matches_cairo(const xcb_setup_t* setup, const xcb_screen_t* screen) {
  // Depth counts only the meaningful bits of a pixel; how many bits it takes up in memory is
  // checked separately below.
  if (screen->root_depth != 24 && screen->root_depth != 32) return false;
  // The first byte of a 16-bit 1 is 1 only where the low byte is stored first.
  bool little_endian = [] {
    uint16_t probe = 1;
    return *reinterpret_cast<uint8_t*>(&probe) == 1;
  }();
  // Images travel in the server's byte order, which can differ from ours when it runs on another
  // machine; red and blue would then land in the wrong bytes.
  if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != little_endian) return false;
  bool format_ok = false;
  // A server may pack depth 24 into 3 bytes a pixel. Rows would then be shorter than the width * 4
  // bytes the backing sends, so only 32 bits per pixel will do.
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == screen->root_depth) format_ok = f.data->bits_per_pixel == 32;
  if (!format_ok) return false;
  // Visuals are listed under their depths, so finding the root visual takes a nested walk. Its id
  // is unique, and the first match decides the answer.
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
      if (v.data->visual_id == screen->root_visual)
        return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000 &&
               v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
  return false;
}

}  // namespace

// Each early return gives null after a line on stderr, and ownership of the connection passes to
// the driver only once the screen and its visual have been accepted.
std::unique_ptr<Driver> X11Driver::open() {
  const char* display = std::getenv("DISPLAY");
  // An empty DISPLAY counts as unset, so the user gets the message about the variable and not one
  // about a display with no name.
  if (!display || !*display) {
    std::fprintf(stderr,
                 "vistrel: no X display to open: DISPLAY is not set (set DISPLAY to a running X server, or "
                 "W32_DRIVER=headless for a virtual screen)\n");
    return nullptr;
  }
  // xcb fills this in from the end of the display name: ":0.1" gives 1, and ":0" gives 0.
  int screen_number = 0;
  XcbConnection connection(xcb_connect(display, &screen_number));
  // xcb_connect returns a connection object even when it fails, so a null test would miss the
  // failure.
  if (xcb_connection_has_error(connection.get())) {
    std::fprintf(stderr,
                 "vistrel: cannot open the X display \"%s\" (set DISPLAY to a running X server, or "
                 "W32_DRIVER=headless for a virtual screen)\n",
                 display_label(display));
    return nullptr;
  }
  const xcb_setup_t* setup = xcb_get_setup(connection.get());
  xcb_screen_t* screen = nullptr;
  int index = 0;
  // Screens can only be reached by stepping through the list; `screen` stays null if the number is
  // past its end.
  for (auto it = xcb_setup_roots_iterator(setup); it.rem; xcb_screen_next(&it), ++index)
    if (index == screen_number) screen = it.data;
  if (!screen) {
    std::fprintf(stderr, "vistrel: the X display \"%s\" has no screen %d (check DISPLAY)\n", display, screen_number);
    return nullptr;
  }
  if (!visual_matches_cairo(setup, screen)) {
    std::fprintf(stderr,
                 "vistrel: the X display \"%s\" does not offer 24-bit true colour as its default visual, which "
                 "this program needs (use W32_DRIVER=headless for a virtual screen)\n",
                 display);
    return nullptr;
  }
  // The constructor is private, which rules out make_unique. `screen` points into setup data owned
  // by the connection, so it stays valid after the move for as long as the driver holds that
  // connection.
  std::unique_ptr<X11Driver> driver(new X11Driver(std::move(connection), screen, screen_number, display));
  if (!driver->initialise()) return nullptr;
  return driver;
}

// `screen_info_` must take the pointer from the member, because the parameter is already moved
// from. This works only while `connection_` is declared before `screen_info_` in the class.
X11Driver::X11Driver(XcbConnection connection, xcb_screen_t* screen, int screen_number, std::string display_name)
    : connection_(std::move(connection)),
      screen_(screen),
      screen_number_(screen_number),
      display_name_(std::move(display_name)),
      screen_info_(connection_.get(), screen) {}

bool X11Driver::initialise() {
  xcb_connection_t* c = connection_.get();
  // Opening asks the server many things; they go in two batches, each answered in one
  // round trip: what needs no atom or extension number, with the atoms; then the rest.
  X11PixelTransport::prefetch(c);
  screen_info_.send_first();
  // This is the first wait for the server, so the questions sent above are answered in the same
  // round trip. Anything that needs an atom has to come after it.
  if (!atoms_.intern(c, screen_number_)) {
    std::fprintf(stderr, "vistrel: the X display \"%s\" did not answer (is the server hung?)\n",
                 display_name_.c_str());
    return false;
  }
  if (!wake_pipe_.open()) return false;
  screen_info_.send_second();
  xcb_get_selection_owner_cookie_t settings_owner = request_settings_owner(c, atoms_);
  X11PixelTransport::prefetch_request_length(c);
  // Opening the transport reads the maximum request length, which would cost a round trip of its
  // own had it not been prefetched just above.
  transport_.open(c, screen_->root, screen_->root_depth);

  // The group leader stands for the application as a whole: window managers group the
  // main and settings windows by it and read the class and process from it.
  leader_ = xcb_generate_id(c);
  uint32_t leader_values[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
  // An input-only window has no pixels; the protocol demands depth 0 (copy from parent) and no
  // border for it.
  xcb_create_window(c, XCB_COPY_FROM_PARENT, leader_, screen_->root, -100, -100, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, leader_values);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, leader_, atoms_.WM_CLIENT_LEADER, XCB_ATOM_WINDOW, 32, 1, &leader_);
  uint32_t pid = uint32_t(getpid());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, leader_, atoms_.NET_WM_PID, XCB_ATOM_CARDINAL, 32, 1, &pid);

  // Notice the primary monitor changing and properties of the root (RESOURCE_MANAGER).
  uint32_t root_mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  // Event masks are kept per client, so this selection does not disturb what the window manager
  // selected on the root.
  xcb_change_window_attributes(c, screen_->root, XCB_CW_EVENT_MASK, root_mask);

  keyboard_ = X11Keyboard::create(c);
  // Collects the answers to both sends. It has to come before the settings' dpi is handed over
  // below.
  screen_info_.receive();
  DesktopSettings settings = receive_settings(c, atoms_, settings_owner);
  // Without this setting the default of 400 ms stays.
  if (settings.double_click_ms) double_click_ms_ = uint32_t(*settings.double_click_ms);
  screen_info_.set_settings_dpi(settings.dpi);
  // The tray gets the address of `sink_`, not its value: the sink is still null here and is set
  // only after `open()` has returned.
  tray_ = X11Tray::create(c, screen_, screen_number_, &sink_);
  tray_->set_double_click_time_ms(double_click_ms_);
  xcb_flush(c);
  // xcb requests do not fail when the connection breaks; they are silently dropped. This one check
  // catches a loss anywhere during start-up.
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "vistrel: lost the X display \"%s\" while starting\n", display_name_.c_str());
    return false;
  }
  return true;
}

// Also runs after a failed `initialise()`, so it copes with a null tray or keyboard, no leader and
// a transport that was never opened. Backings go before the transport closes, since they free
// their pixmaps and segments through it. The connection is the first member declared and so is
// destroyed last.
X11Driver::~X11Driver() {
  xcb_connection_t* c = connection_.get();
  for (auto& [id, s] : surfaces_) {
    if (s->grabbing) release_grab(*s);
    s->backing.reset();
    xcb_destroy_window(c, s->window);
  }
  surfaces_.clear();
  tray_.reset();
  keyboard_.reset();
  transport_.close();
  if (leader_ != XCB_NONE) xcb_destroy_window(c, leader_);
  xcb_flush(c);
}

// Null for an unknown id, including 0, which is never given out. The pointer stays valid while
// other surfaces come and go, until this surface is destroyed.
X11Driver::Surface* X11Driver::find(SurfaceId id) {
  auto it = surfaces_.find(id);
  return it == surfaces_.end() ? nullptr : it->second.get();
}

xcb_window_t X11Driver::window_of(SurfaceId surface) const {
  auto it = surfaces_.find(surface);
  return it == surfaces_.end() ? xcb_window_t(XCB_NONE) : it->second->window;
}

// Null for windows that are not surfaces, such as the root or the leader.
X11Driver::Surface* X11Driver::find_window(xcb_window_t window) {
  auto it = by_window_.find(window);
  return it == by_window_.end() ? nullptr : find(it->second);
}

X11Driver::Surface* X11Driver::grabbing_popup() {
  for (auto& [id, s] : surfaces_)
    if (s->grabbing) return s.get();
  return nullptr;
}

ScreenRect X11Driver::primary_screen() const { return screen_info_.primary_monitor(); }

ScreenRect X11Driver::monitor_at(ScreenPoint point) const { return screen_info_.monitor_at(point); }

int X11Driver::dpi() const { return screen_info_.dpi(); }

// Costs a round trip on each call. The answer is in root coordinates, or a default point if the
// server does not reply.
ScreenPoint X11Driver::cursor_position() {
  xcb_connection_t* c = connection_.get();
  XcbReply<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(c, xcb_query_pointer(c, screen_->root), nullptr));
  if (!reply) return {};
  return {reply->root_x, reply->root_y};
}

uint32_t X11Driver::event_mask_for(SurfaceKind kind) const {
  switch (kind) {
    case SurfaceKind::top_level:
      // Motion only while a button is down: an idle pointer over the window costs nothing.
      return XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE |
             XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
             XCB_EVENT_MASK_BUTTON_MOTION | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
    case SurfaceKind::popup_menu:
      // A menu follows the pointer to highlight the item under it.
      return XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE |
             XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
             XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
    // No pointer or key events are selected, so a tooltip never takes input for itself.
    case SurfaceKind::tooltip:
      return XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  }
  return XCB_EVENT_MASK_EXPOSURE;
}

// Returns 0 on failure; ids start at 1, so 0 cannot be mistaken for a surface.
SurfaceId X11Driver::create_surface(const SurfaceParams& params) {
  if (lost_) return 0;
  xcb_connection_t* c = connection_.get();
  const ScreenRect& client = params.client;
  // The protocol carries sizes in 16 bits and refuses 0, so a larger number would be cut silently:
  // 65546 would become 10.
  if (client.width() <= 0 || client.height() <= 0 || client.width() > 32767 || client.height() > 32767) {
    std::fprintf(stderr, "vistrel: refusing a %dx%d window (X windows are 1 to 32767 pixels a side)\n",
                 client.width(), client.height());
    return 0;
  }
  // A managed window is placed by its frame's corner but sized by its client area. With a frame
  // from (100, 100) to (420, 360) and a client from (104, 126) to (416, 356), the request is
  // 312x230 at (100, 100). Menus and tooltips have no frame, so the client gives both.
  bool managed = params.kind == SurfaceKind::top_level;
  const ScreenRect& place = managed ? params.frame : client;
  auto s = std::make_unique<Surface>();
  s->id = next_id_++;
  s->params = params;
  s->window = xcb_generate_id(c);

  // No background: the server never clears the window to a colour before our pixels
  // arrive. Bit gravity keeps the contents when the window is resized.
  uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_BIT_GRAVITY | XCB_CW_EVENT_MASK;
  std::vector<uint32_t> values = {XCB_BACK_PIXMAP_NONE, 0, XCB_GRAVITY_NORTH_WEST};
  // Override-redirect keeps the window manager from placing or decorating the window. Both values
  // must be pushed here, between bit gravity and the event mask, making six values instead of
  // four.
  if (!managed) {
    mask |= XCB_CW_OVERRIDE_REDIRECT | XCB_CW_SAVE_UNDER;
    values.push_back(1);
    values.push_back(1);
  }
  values.push_back(event_mask_for(params.kind));
  // The values go in the order of their mask bits: back pixmap, border pixel, bit gravity,
  // override-redirect, save-under, event mask.
  xcb_void_cookie_t cookie = xcb_create_window_checked(
      c, XCB_COPY_FROM_PARENT, s->window, screen_->root, int16_t(place.left), int16_t(place.top),
      uint16_t(client.width()), uint16_t(client.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
      mask, values.data());
  // Waits for the server's verdict, so a refused window is never entered in the maps and needs no
  // destroying. Its id number is simply skipped.
  XcbReply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
  if (error) {
    std::fprintf(stderr, "vistrel: the X server refused to create a window (error %d)\n", error->error_code);
    return 0;
  }
  if (managed) {
    Surface* owner = find(params.owner);
    if (!leader_named_ && !owner) {
      // The application's class is that of its first unowned window.
      std::string wm_class = wm_class_value(resource_instance_name(), utf16_to_latin1(params.class_name));
      // The length comes from the string's size because WM_CLASS holds two strings, each ended by
      // a zero byte.
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, leader_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                          uint32_t(wm_class.size()), wm_class.data());
      leader_named_ = true;
    }
    set_top_level_properties({c, &atoms_, leader_, owner ? owner->window : xcb_window_t(XCB_NONE)}, s->window, params);
    // Asked before mapping so that the decoration sizes are known when the frame appears.
    uint32_t data[5] = {};
    send_to_root(s->window, atoms_.NET_REQUEST_FRAME_EXTENTS, data);
  } else {
    set_window_title(c, atoms_, s->window, params.title);
    set_window_type(c, atoms_, s->window,
                    params.kind == SurfaceKind::popup_menu ? atoms_.NET_WM_WINDOW_TYPE_POPUP_MENU
                                                           : atoms_.NET_WM_WINDOW_TYPE_TOOLTIP);
  }
  // Makes no pixmap yet; the first present creates one in the size of its image.
  s->backing = std::make_unique<X11Backing>(&transport_, s->window);
  xcb_flush(c);
  // Copied out first, because `s` is null once it has been moved into the map.
  SurfaceId id = s->id;
  by_window_[s->window] = id;
  surfaces_[id] = std::move(s);
  return id;
}

void X11Driver::destroy_surface(SurfaceId surface) {
  Surface* s = find(surface);
  if (!s) return;
  if (s->grabbing) release_grab(*s);
  s->backing.reset();
  xcb_destroy_window(connection_.get(), s->window);
  xcb_flush(connection_.get());
  // The window number is read from the surface, so this entry must go before the surface itself is
  // erased. Events still queued for the window then find no surface.
  by_window_.erase(s->window);
  surfaces_.erase(surface);
}

void X11Driver::set_title(SurfaceId surface, const std::u16string& title) {
  Surface* s = find(surface);
  if (!s) return;
  s->params.title = title;
  set_window_title(connection_.get(), atoms_, s->window, title);
  xcb_flush(connection_.get());
}

void X11Driver::set_icon(SurfaceId surface, const std::vector<IconImage>& images) {
  Surface* s = find(surface);
  if (!s || s->params.kind != SurfaceKind::top_level) return;
  set_window_icon(connection_.get(), atoms_, s->window, images);
  xcb_flush(connection_.get());
}

// Sizes X cannot carry are ignored, and the stored geometry stays as it was.
void X11Driver::set_geometry(SurfaceId surface, const ScreenRect& frame, const ScreenRect& client) {
  Surface* s = find(surface);
  if (!s || client.width() <= 0 || client.height() <= 0 || client.width() > 32767 || client.height() > 32767)
    return;
  xcb_connection_t* c = connection_.get();
  auto same = [](const ScreenRect& a, const ScreenRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  // The layer answers a reported move by setting the geometry it was told; asking the
  // window manager again for where the window already is would only stir it.
  if (same(frame, s->params.frame) && same(client, s->params.client)) return;
  // Stored before the hints are set, since those are built from `s->params`.
  s->params.frame = frame;
  s->params.client = client;
  bool managed = s->params.kind == SurfaceKind::top_level;
  const ScreenRect& place = managed ? frame : client;
  // A fixed-size window's hints must allow the new size before the window manager is
  // asked for it, or it refuses.
  if (managed) set_normal_hints(c, s->window, s->params);
  // Negative positions are legal, as on a monitor to the left of the primary one. The cast keeps
  // their bits and the server reads them as signed again: -5 goes out as 0xFFFFFFFB and arrives as
  // -5.
  uint32_t values[] = {uint32_t(place.left), uint32_t(place.top), uint32_t(client.width()),
                       uint32_t(client.height())};
  xcb_configure_window(c, s->window,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  xcb_flush(c);
}


// `dirty` is in image coordinates and is clamped by the backing, which also flushes. The backing
// needs no null check: a surface enters the map with one and keeps it until it is destroyed.
void X11Driver::present(SurfaceId surface, const PixelView& pixels, const ScreenRect& dirty) {
  Surface* s = find(surface);
  if (!s || lost_) return;
  s->backing->present(pixels, dirty);
  report_first_frame(connection_.get());
}

// Compares only the size of the kept image, not its content.
bool X11Driver::holds_presented(SurfaceId surface, int32_t width, int32_t height) const {
  auto it = surfaces_.find(surface);
  return !lost_ && it != surfaces_.end() && it->second->backing && it->second->backing->holds(width, height);
}

// Waits for the server to send the whole image. `stride` is in bytes and must be at least width *
// 4, so 1200 for a width of 300. On false, `to` has not been written.
bool X11Driver::read_presented(SurfaceId surface, uint32_t* to, int32_t width, int32_t height, int32_t stride) {
  Surface* s = find(surface);
  return s && !lost_ && s->backing && s->backing->read_back(to, width, height, stride);
}

// xcb only buffers requests, so the flush sends them now and not at some later call.
bool X11Driver::tray_add(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) {
  if (lost_) return false;
  bool added = tray_->add(icon, image, tooltip);
  xcb_flush(connection_.get());
  return added;
}

void X11Driver::tray_update(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) {
  if (lost_) return;
  tray_->update(icon, image, tooltip);
  xcb_flush(connection_.get());
}

void X11Driver::tray_remove(TrayIconId icon) {
  if (lost_) return;
  tray_->remove(icon);
  xcb_flush(connection_.get());
}

// After a lost connection the tray is not asked at all, and the caller sees the same false as for
// a menu that could not begin.
bool X11Driver::tray_menu_begin(TrayIconId icon, const std::vector<TrayMenuItem>& items) {
  return !lost_ && tray_->menu_begin(icon, items);
}

void X11Driver::tray_menu_end(TrayIconId icon) {
  if (!lost_) tray_->menu_end(icon);
}

}  // namespace win32
