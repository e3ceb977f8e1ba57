/*
 * Gives a window its xdg_toplevel role, follows the compositor's configure events and commits
 * frames to the surface. map creates the protocol objects and makes an empty commit; the configure
 * that answers it opens the way for buffers. present commits at once when it may and otherwise
 * parks the buffer in pending_, which on_surface_configure sends after its listener returns.
 * Decoration and activation changes wait in next_ fields until that same configure applies them.
 */
#include "driver/wayland/wayland_toplevel.h"

#include "driver/wayland/wayland_shm.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace win32 {

WaylandToplevel::WaylandToplevel(WaylandGlobals& globals, SurfaceId id, WaylandScale scale,
                                 WaylandToplevelListener& listener)
    : globals_(globals), id_(id), scale_(scale), listener_(listener), server_side_(globals.decorations != nullptr) {}

WaylandToplevel::~WaylandToplevel() { unmap(); }

void WaylandToplevel::map(const ToplevelRole& role) {
  if (mapped()) return;
  surface_ = wl_compositor_create_surface(globals_.compositor);
  if (globals_.viewporter) viewport_ = wp_viewporter_get_viewport(globals_.viewporter, surface_);
  xdg_surface_ = xdg_wm_base_get_xdg_surface(globals_.wm_base, surface_);
  static const xdg_surface_listener surface_listener = {on_surface_configure};
  xdg_surface_add_listener(xdg_surface_, &surface_listener, this);
  toplevel_ = xdg_surface_get_toplevel(xdg_surface_);
  static const xdg_toplevel_listener toplevel_listener = {on_toplevel_configure, on_toplevel_close,
                                                          on_configure_bounds, on_wm_capabilities};
  xdg_toplevel_add_listener(toplevel_, &toplevel_listener, this);
  xdg_toplevel_set_title(toplevel_, role.title.c_str());
  xdg_toplevel_set_app_id(toplevel_, role.app_id.c_str());
  if (role.parent) xdg_toplevel_set_parent(toplevel_, role.parent);
  // Must follow the creation of toplevel_, without which set_fixed_size does nothing. A size of 0
  // means no limit in xdg-shell.
  set_fixed_size(role.fixed_width, role.fixed_height);
  if (globals_.decorations) {
    decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(globals_.decorations, toplevel_);
    static const zxdg_toplevel_decoration_v1_listener decoration_listener = {on_decoration_configure};
    zxdg_toplevel_decoration_v1_add_listener(decoration_, &decoration_listener, this);
    // This is only a request; the compositor's answer arrives in on_decoration_configure.
    zxdg_toplevel_decoration_v1_set_mode(decoration_, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
  }
  // The first configure copies this into server_side_ even if no decoration event came, so it has
  // to start from the current value.
  next_server_side_ = server_side_;
  configured_ = false;
  activated_ = next_activated_ = false;
  // The first commit carries no buffer: it asks the compositor for the first configure.
  wl_surface_commit(surface_);
}

// Destroys from the outside in: the decoration before its toplevel, that before the xdg_surface,
// and the wl_surface last, as the protocols require role objects to go before what they were built
// on. The pending buffer is only forgotten, since it belongs to the caller. server_side_ survives
// as the starting value for the next map.
void WaylandToplevel::unmap() {
  if (!surface_) return;
  if (decoration_) zxdg_toplevel_decoration_v1_destroy(decoration_);
  xdg_toplevel_destroy(toplevel_);
  xdg_surface_destroy(xdg_surface_);
  if (viewport_) wp_viewport_destroy(viewport_);
  wl_surface_destroy(surface_);
  decoration_ = nullptr;
  toplevel_ = nullptr;
  xdg_surface_ = nullptr;
  viewport_ = nullptr;
  surface_ = nullptr;
  configured_ = false;
  activated_ = false;
  pending_ = nullptr;
}

void WaylandToplevel::set_title(const std::string& title) {
  if (toplevel_) xdg_toplevel_set_title(toplevel_, title.c_str());
}

// Equal minimum and maximum are how xdg-shell expresses a window that cannot be resized.
void WaylandToplevel::set_fixed_size(int32_t width, int32_t height) {
  if (!toplevel_) return;
  xdg_toplevel_set_min_size(toplevel_, width, height);
  xdg_toplevel_set_max_size(toplevel_, width, height);
}

void WaylandToplevel::set_minimized() {
  if (toplevel_) xdg_toplevel_set_minimized(toplevel_);
}

void WaylandToplevel::begin_move(wl_seat* seat, uint32_t serial) {
  // Serial 0 means there has been no press or entry yet, so there is nothing to start a move from.
  if (toplevel_ && seat && serial) xdg_toplevel_move(toplevel_, seat, serial);
}

void WaylandToplevel::present(ShmBuffer* buffer, const ScreenRect& damage) {
  if (!surface_ || !buffer) return;
  // Only the latest buffer is kept. Its damage becomes the whole frame, because the damage of a
  // frame it replaces is never sent.
  if (!configured_ || in_configure_) {
    // Attaching before the first configure is a protocol error; inside one, the frame goes
    // out with the acknowledgement once the listener is done.
    if (pending_ != buffer) pending_damage_ = {0, 0, buffer->width(), buffer->height()};
    pending_ = buffer;
    return;
  }
  commit(buffer, damage);
}

void WaylandToplevel::commit(ShmBuffer* buffer, const ScreenRect& damage) {
  int32_t w = buffer->width(), h = buffer->height();
  // At per120 180 a frame 450 pixels wide gives (54000 + 90) / 180, which is 300 logical units.
  int32_t logical_w = scale_.logical(w), logical_h = scale_.logical(h);
  // The protocol demands buffer sizes that are multiples of the buffer scale: at factor 2, 300x200
  // passes but 300x201 must take another branch.
  if (scale_.whole() && w % scale_.factor() == 0 && h % scale_.factor() == 0) {
    wl_surface_set_buffer_scale(surface_, scale_.factor());
    // The destination persists across commits, so -1 clears one set by an earlier frame that went
    // through the viewport.
    if (viewport_) wp_viewport_set_destination(viewport_, -1, -1);
  } else if (viewport_) {
    // A fractional scale, or a size the scale does not divide, cannot be a buffer scale:
    // the viewport maps the frame onto its logical size, which at the process's own scale
    // leaves every pixel as it is.
    wl_surface_set_buffer_scale(surface_, 1);
    wp_viewport_set_destination(viewport_, logical_w, logical_h);
  } else {
    // With no viewporter the frame is shown one pixel to one logical unit, so the geometry must
    // use the pixel size: 450 stays 450.
    wl_surface_set_buffer_scale(surface_, 1);
    logical_w = w;
    logical_h = h;
  }
  xdg_surface_set_window_geometry(xdg_surface_, 0, 0, logical_w, logical_h);
  wl_surface_attach(surface_, buffer->buffer(), 0, 0);
  wl_surface_damage_buffer(surface_, damage.left, damage.top, damage.width(), damage.height());
  // From here ShmBufferSet will not hand the buffer out for drawing until its release event clears
  // the flag.
  buffer->set_busy();
  wl_surface_commit(surface_);
}

void WaylandToplevel::on_surface_configure(void* data, xdg_surface* surface, uint32_t serial) {
  auto* self = static_cast<WaylandToplevel*>(data);
  // The acknowledgement takes effect with the next commit, so it must precede the one made below.
  xdg_surface_ack_configure(surface, serial);
  self->configured_ = true;
  // This event closes a configure sequence, so the values gathered by the earlier events are
  // applied together here.
  self->server_side_ = self->next_server_side_;
  self->activated_ = self->next_activated_;
  self->in_configure_ = true;
  // The toplevel must outlive this call even if the listener unmaps it, because its fields are
  // used again afterwards.
  self->listener_.toplevel_configured(*self);
  self->in_configure_ = false;
  // The listener may have unmapped the window.
  if (!self->surface_) return;
  if (ShmBuffer* buffer = self->pending_) {
    self->pending_ = nullptr;
    self->commit(buffer, self->pending_damage_);
  } else {
    // With no new frame a bare commit is still needed to carry the acknowledgement.
    wl_surface_commit(self->surface_);
  }
}

void WaylandToplevel::on_toplevel_configure(void* data, xdg_toplevel*, int32_t, int32_t, wl_array* states) {
  // The size the compositor suggests is ignored: the layer decides its windows' sizes, and
  // a window that cannot be resized has said so with its minimum and maximum.
  auto* self = static_cast<WaylandToplevel*>(data);
  // The array lists every state in force, so a missing entry means the window is no longer active.
  bool activated = false;
  const auto* state = static_cast<const uint32_t*>(states->data);
  for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
    activated |= state[i] == XDG_TOPLEVEL_STATE_ACTIVATED;
  self->next_activated_ = activated;
}

void WaylandToplevel::on_toplevel_close(void* data, xdg_toplevel*) {
  auto* self = static_cast<WaylandToplevel*>(data);
  // Closing is only a request: the window stays mapped until the listener's side calls unmap.
  self->listener_.toplevel_close(*self);
}

void WaylandToplevel::on_decoration_configure(void* data, zxdg_toplevel_decoration_v1*, uint32_t mode) {
  static_cast<WaylandToplevel*>(data)->next_server_side_ = mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE;
}

}  // namespace win32
