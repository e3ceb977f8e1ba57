// One top-level window as the compositor sees it: a wl_surface with the xdg_toplevel role,
// asking for server-side decorations where xdg-decoration is offered. The role lives only
// while the window is shown: hiding destroys the surface, showing makes a new one and
// waits for the compositor's first configure before a frame is attached.
// Deliberately not: resizing by the user, maximised or full-screen states.
#pragma once

#include <wayland-client.h>

#include <string>

#include "driver/driver.h"
#include "driver/wayland/wayland_connection.h"
#include "driver/wayland/wayland_scale.h"

struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;
struct wp_viewport;

namespace win32 {

class ShmBuffer;
class WaylandToplevel;

class WaylandToplevelListener {
 public:
  virtual ~WaylandToplevelListener() = default;
  // The compositor's configure has been acknowledged; a frame presented from here goes out
  // with the acknowledgement.
  virtual void toplevel_configured(WaylandToplevel& toplevel) = 0;
  virtual void toplevel_close(WaylandToplevel& toplevel) = 0;
};

struct ToplevelRole {
  std::string title;
  std::string app_id;
  xdg_toplevel* parent = nullptr;
  // Logical size for a window the user cannot resize; 0 for one that may be.
  int32_t fixed_width = 0;
  int32_t fixed_height = 0;
};

class WaylandToplevel {
 public:
  WaylandToplevel(WaylandGlobals& globals, SurfaceId id, WaylandScale scale, WaylandToplevelListener& listener);
  ~WaylandToplevel();
  WaylandToplevel(const WaylandToplevel&) = delete;
  WaylandToplevel& operator=(const WaylandToplevel&) = delete;

  SurfaceId id() const { return id_; }
  wl_surface* surface() const { return surface_; }
  xdg_toplevel* role() const { return toplevel_; }
  bool mapped() const { return toplevel_ != nullptr; }
  // The frame is the compositor's to draw; before the first configure, what was asked for.
  bool server_side() const { return server_side_; }
  bool activated() const { return activated_; }

  void map(const ToplevelRole& role);
  void unmap();
  void set_title(const std::string& title);
  void set_fixed_size(int32_t width, int32_t height);
  void set_minimized();
  // Starts an interactive move from the press with this serial (a client-drawn caption).
  void begin_move(wl_seat* seat, uint32_t serial);
  // Shows the buffer (damage in its pixels) now, or at the first configure when the window
  // is not configured yet. The buffer must outlive its use.
  void present(ShmBuffer* buffer, const ScreenRect& damage);

 private:
  static void on_surface_configure(void* data, xdg_surface* surface, uint32_t serial);
  static void on_toplevel_configure(void* data, xdg_toplevel* toplevel, int32_t width, int32_t height,
                                    wl_array* states);
  static void on_toplevel_close(void* data, xdg_toplevel* toplevel);
  // Sent only to later versions of the protocol than the driver binds.
  static void on_configure_bounds(void*, xdg_toplevel*, int32_t, int32_t) {}
  static void on_wm_capabilities(void*, xdg_toplevel*, wl_array*) {}
  static void on_decoration_configure(void* data, zxdg_toplevel_decoration_v1* decoration, uint32_t mode);
  void commit(ShmBuffer* buffer, const ScreenRect& damage);

  WaylandGlobals& globals_;
  SurfaceId id_;
  WaylandScale scale_;
  WaylandToplevelListener& listener_;
  wl_surface* surface_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  xdg_surface* xdg_surface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  zxdg_toplevel_decoration_v1* decoration_ = nullptr;
  bool configured_ = false;
  bool in_configure_ = false;
  bool server_side_ = false;
  bool next_server_side_ = false;
  bool activated_ = false;
  bool next_activated_ = false;
  ShmBuffer* pending_ = nullptr;
  ScreenRect pending_damage_;
};

}  // namespace win32
