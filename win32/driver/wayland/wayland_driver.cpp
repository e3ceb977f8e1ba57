#include "driver/wayland/wayland_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/utf.h"
#include "driver/wayland/wayland_activation.h"
#include "driver/wayland/wayland_tray.h"

namespace win32 {
namespace {

constexpr int32_t largest_side = 16384;

bool same_size(const ScreenRect& a, const ScreenRect& b) { return a.width() == b.width() && a.height() == b.height(); }

// Copies `part` of the pixels (in their coordinates) to the same place of the client area
// that lies at `client` in the buffer.
void copy_pixels(ShmBuffer& to, const ScreenRect& client, const PixelView& from, const ScreenRect& part) {
  size_t to_stride = size_t(to.stride() / 4);
  for (int32_t y = part.top; y < part.bottom; ++y)
    std::memcpy(to.pixels() + size_t(client.top + y) * to_stride + size_t(client.left + part.left),
                reinterpret_cast<const uint8_t*>(from.data) + size_t(y) * size_t(from.stride) + size_t(part.left) * 4,
                size_t(part.width()) * 4);
}

}  // namespace

WaylandDriver::Surface::Surface(SurfaceId id_, const SurfaceParams& params_, WaylandDriver& driver)
    : id(id_),
      params(params_),
      toplevel(std::make_unique<WaylandToplevel>(driver.connection_->globals(), id_, driver.scale_,
                                                  static_cast<WaylandToplevelListener&>(driver))),
      buffers(driver.connection_->display(), driver.connection_->globals().shm, driver.release_queue_) {}

std::unique_ptr<Driver> WaylandDriver::open(Frames frames) {
  std::unique_ptr<WaylandConnection> connection = WaylandConnection::open();
  if (!connection) return nullptr;
  if (frames == Frames::own) connection->forget_decorations();
  std::unique_ptr<WaylandDriver> driver(new WaylandDriver(std::move(connection)));
  if (!driver->initialise()) return nullptr;
  return driver;
}

WaylandDriver::WaylandDriver(std::unique_ptr<WaylandConnection> connection) : connection_(std::move(connection)) {}

bool WaylandDriver::initialise() {
  if (!wake_pipe_.open()) return false;
  WaylandGlobals& g = connection_->globals();
  // The process draws at the scale of the output it starts on, for its whole life: the
  // DPI a Win32 program reads at start-up is the one it keeps. A fractional scale needs the
  // viewporter to show frames at it; without, the compositor's rounded-up scale serves.
  if (const WaylandOutput* output = connection_->first_output()) {
    scale_.per120 = 120 * std::max(1, output->scale);
    if (g.viewporter && output->fractional_per120() > 0 &&
        output->fractional_per120() < scale_.per120)
      scale_.per120 = output->fractional_per120();
  }
  release_queue_ = wl_display_create_queue(connection_->display());
  if (g.seat_name)
    seat_ = std::make_unique<WaylandSeat>(connection_->registry(), g.seat_name, g.seat_version, g.compositor, g.shm,
                                          scale_.ceiling(), static_cast<WaylandSeatListener&>(*this));
  activation_ = std::make_unique<WaylandActivation>(g.activation, [this](SurfaceId id) -> wl_surface* {
    Surface* s = find(id);
    return s ? s->toplevel->surface() : nullptr;
  });
  tray_ = std::make_unique<WaylandTray>(&sink_);
  // The seat's first description (its pointer and keyboard) arrives with this.
  if (wl_display_roundtrip(connection_->display()) < 0) {
    std::fprintf(stderr, "vistrel: the Wayland compositor \"%s\" failed while starting: %s\n",
                 connection_->name().c_str(), connection_->failure().c_str());
    return false;
  }
  return true;
}

WaylandDriver::~WaylandDriver() {
  tray_.reset();
  activation_.reset();
  seat_.reset();
  // Surfaces and their buffers go before the queue their buffers' events arrive on.
  surfaces_.clear();
  if (release_queue_) wl_event_queue_destroy(release_queue_);
}

WaylandDriver::Surface* WaylandDriver::find(SurfaceId id) {
  auto it = surfaces_.find(id);
  return it == surfaces_.end() ? nullptr : it->second.get();
}

WaylandDriver::Surface* WaylandDriver::find(wl_surface* surface) {
  if (!surface) return nullptr;
  for (auto& [id, s] : surfaces_)
    if (s->toplevel->surface() == surface) return s.get();
  return nullptr;
}

InputSink* WaylandDriver::sink() {
  if (sink_) delivered_ = true;
  return sink_;
}

ScreenRect WaylandDriver::primary_screen() const {
  const WaylandOutput* output = connection_->first_output();
  if (!output || output->logical_width() <= 0 || output->logical_height() <= 0) {
    // A compositor with no output yet (a headless one starting up) has no size to give;
    // a common monitor's stands in until it has.
    return {0, 0, 1920, 1080};
  }
  return {0, 0, scale_.device(output->logical_width()), scale_.device(output->logical_height())};
}

bool WaylandDriver::draws_frame(const Surface& s) const {
  return s.toplevel->mapped() ? !s.toplevel->server_side() : connection_->globals().decorations == nullptr;
}

SurfaceId WaylandDriver::create_surface(const SurfaceParams& params) {
  if (lost_) return 0;
  if (params.kind != SurfaceKind::top_level) {
    if (!refused_popups_) {
      std::fprintf(stderr,
                   "vistrel: Wayland has no menus or tooltips apart from a window; this one is not shown (the "
                   "notification icon's menu is shown by the panel)\n");
      refused_popups_ = true;
    }
    return 0;
  }
  const ScreenRect& client = params.client;
  if (client.width() <= 0 || client.height() <= 0 || params.frame.width() > largest_side ||
      params.frame.height() > largest_side) {
    std::fprintf(stderr, "vistrel: refusing a %dx%d window (1 to %d pixels a side)\n", client.width(),
                 client.height(), largest_side);
    return 0;
  }
  SurfaceId id = next_id_++;
  surfaces_[id] = std::make_unique<Surface>(id, params, *this);
  return id;
}

void WaylandDriver::destroy_surface(SurfaceId surface) {
  auto it = surfaces_.find(surface);
  if (it == surfaces_.end()) return;
  if (pointer_surface_ == surface) pointer_surface_ = 0;
  if (pointer_press_surface_ == surface) pointer_press_surface_ = 0;
  if (keyboard_surface_ == surface) keyboard_surface_ = 0;
  surfaces_.erase(it);
  flush();
}

void WaylandDriver::set_title(SurfaceId surface, const std::u16string& title) {
  Surface* s = find(surface);
  if (!s) return;
  s->params.title = title;
  s->toplevel->set_title(utf8_of(title));
  if (draws_frame(*s)) draw(*s, nullptr, {});
  flush();
}

void WaylandDriver::set_geometry(SurfaceId surface, const ScreenRect& frame, const ScreenRect& client) {
  Surface* s = find(surface);
  if (!s || client.width() <= 0 || client.height() <= 0 || frame.width() > largest_side ||
      frame.height() > largest_side)
    return;
  // Only the size reaches the compositor: the place is the layer's own idea of it.
  bool resized = !same_size(frame, s->params.frame) || !same_size(client, s->params.client);
  s->params.frame = frame;
  s->params.client = client;
  if (resized) {
    update_fixed_size(*s);
    flush();
  }
}

void WaylandDriver::update_fixed_size(Surface& s) {
  if (s.params.resizable) return;
  const ScreenRect& r = draws_frame(s) ? s.params.frame : s.params.client;
  s.toplevel->set_fixed_size(logical(r.width()), logical(r.height()));
}

void WaylandDriver::map(Surface& s) {
  ToplevelRole role;
  role.title = utf8_of(s.params.title);
  role.app_id = utf8_of(s.params.class_name);
  if (Surface* owner = find(s.params.owner)) role.parent = owner->toplevel->role();
  if (!s.params.resizable) {
    const ScreenRect& r = draws_frame(s) ? s.params.frame : s.params.client;
    role.fixed_width = logical(r.width());
    role.fixed_height = logical(r.height());
  }
  s.toplevel->map(role);
  s.focused = false;
  // What the window showed when it was hidden is its first frame again.
  if (s.last) draw(s, nullptr, {});
}

void WaylandDriver::show(SurfaceId surface, ShowState state, bool activate_it) {
  Surface* s = find(surface);
  if (!s || lost_) return;
  ShowState before = s->requested;
  s->requested = state;
  switch (state) {
    case ShowState::hidden:
      if (s->toplevel->mapped()) {
        // The compositor says nothing more of a surface it no longer shows: its focus goes
        // with it, reported from the next event wait as every input is.
        if (s->focused) focus_lost_.push_back(s->id);
        s->focused = false;
        s->toplevel->unmap();
        if (pointer_surface_ == s->id) pointer_surface_ = 0;
        if (keyboard_surface_ == s->id) keyboard_surface_ = 0;
      }
      break;
    case ShowState::normal:
      if (!s->toplevel->mapped()) {
        map(*s);
        if (activate_it && !activation_->use_startup_token(s->id)) activate(s->id);
      } else if (before == ShowState::minimized || activate_it) {
        // There is no request to take a window back from minimised: asking for the focus
        // is how a client has the compositor show it again.
        activate(s->id);
      }
      break;
    case ShowState::minimized:
      if (!s->toplevel->mapped()) map(*s);
      s->toplevel->set_minimized();
      break;
  }
  flush();
}

void WaylandDriver::activate(SurfaceId surface) {
  Surface* s = find(surface);
  if (!s || lost_ || !s->toplevel->mapped()) return;
  // A host that has just been clicked knows best that the user asked for the window.
  if (std::string token = tray_->take_activation_token(); !token.empty()) {
    activation_->use_token(s->id, token);
    flush();
    return;
  }
  Surface* focused = find(keyboard_surface_);
  if (!focused) {
    for (auto& [id, other] : surfaces_)
      if (other->focused) focused = other.get();
  }
  activation_->request(s->id, utf8_of(s->params.class_name), seat_ ? seat_->seat() : nullptr,
                       seat_ ? seat_->input_serial() : 0, focused ? focused->toplevel->surface() : nullptr);
  flush();
}

void WaylandDriver::present(SurfaceId surface, const PixelView& pixels, const ScreenRect& dirty) {
  Surface* s = find(surface);
  if (!s || lost_ || !pixels.data) return;
  draw(*s, &pixels, dirty);
  flush();
}

void WaylandDriver::draw(Surface& s, const PixelView* pixels, const ScreenRect& dirty) {
  bool framed = draws_frame(s);
  FrameLayout layout = frame_layout(s.params);
  ScreenRect client = framed ? layout.client : ScreenRect{0, 0, s.params.client.width(), s.params.client.height()};
  int32_t width = framed ? layout.width : client.width(), height = framed ? layout.height : client.height();
  bool same_layout = s.last && s.last->width() == width && s.last->height() == height && framed == s.last_framed &&
                     s.last_client.left == client.left && s.last_client.top == client.top;
  if (pixels && same_layout && !s.last->busy()) {
    // The compositor is done with the last frame: only what changed is copied into it.
    ScreenRect d{std::max(dirty.left, 0), std::max(dirty.top, 0), std::min(dirty.right, pixels->width),
                 std::min(dirty.bottom, pixels->height)};
    d.right = std::min(d.right, client.width());
    d.bottom = std::min(d.bottom, client.height());
    if (d.width() <= 0 || d.height() <= 0) return;
    copy_pixels(*s.last, client, *pixels, d);
    if (s.toplevel->mapped())
      s.toplevel->present(s.last, {client.left + d.left, client.top + d.top, client.left + d.right,
                                   client.top + d.bottom});
    return;
  }
  // A new frame, whole: from the layer's pixels, or from the last frame when only the
  // frame around them or the mapping changed.
  PixelView from;
  if (pixels) {
    from = *pixels;
  } else if (s.last) {
    from.data = s.last->pixels() + s.last_client.top * (s.last->stride() / 4) + s.last_client.left;
    from.stride = s.last->stride();
    from.width = s.last_client.width();
    from.height = s.last_client.height();
  } else {
    return;
  }
  ShmBuffer* buffer = s.buffers.acquire(width, height, s.last);
  if (!buffer) return;
  // Whatever the pixels given do not cover (a size changing under them) is white rather
  // than what the buffer held before.
  if (from.width < client.width() || from.height < client.height())
    std::fill(buffer->pixels(), buffer->pixels() + size_t(buffer->stride() / 4) * size_t(height), 0xFFFFFFFFu);
  copy_pixels(*buffer, client, from, {0, 0, std::min(from.width, client.width()), std::min(from.height, client.height())});
  if (framed) paint_frame(buffer->pixels(), buffer->stride(), layout, s.params.title, s.focused, s.pressed, dpi());
  s.last = buffer;
  s.last_client = client;
  s.last_framed = framed;
  if (s.toplevel->mapped()) s.toplevel->present(buffer, {0, 0, width, height});
}

void WaylandDriver::toplevel_configured(WaylandToplevel& toplevel) {
  Surface* s = find(toplevel.id());
  if (!s) return;
  bool framed = draws_frame(*s);
  if (framed != s->last_framed) {
    // The compositor chose the other kind of frame than the window was drawn for.
    update_fixed_size(*s);
  }
  bool focus_changed = toplevel.activated() != s->focused;
  s->focused = toplevel.activated();
  if (s->last && (framed != s->last_framed || (framed && focus_changed))) draw(*s, nullptr, {});
  if (focus_changed && sink()) sink_->input_focus(s->id, s->focused);
}

void WaylandDriver::toplevel_close(WaylandToplevel& toplevel) {
  if (Surface* s = find(toplevel.id()); s && sink()) sink_->input_close_requested(s->id);
}

bool WaylandDriver::tray_add(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) {
  return !lost_ && tray_->add(icon, image, tooltip);
}

void WaylandDriver::tray_update(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) {
  if (!lost_) tray_->update(icon, image, tooltip);
}

void WaylandDriver::tray_remove(TrayIconId icon) {
  if (!lost_) tray_->remove(icon);
}

bool WaylandDriver::tray_menu_begin(TrayIconId icon, const std::vector<TrayMenuItem>& items) {
  return !lost_ && tray_->menu_begin(icon, items);
}

void WaylandDriver::tray_menu_end(TrayIconId icon) {
  if (!lost_) tray_->menu_end(icon);
}

}  // namespace win32
