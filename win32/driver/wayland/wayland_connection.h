// The connection to the compositor: the display, the registry and the globals the driver
// binds from it. Opening fails, with one line on stderr, when there is no compositor to
// reach or it lacks a global the driver cannot do without (wl_compositor, wl_shm,
// xdg_wm_base). Everything bound is released before the connection closes.
#pragma once

#include <wayland-client.h>

#include <memory>
#include <string>

#include "driver/wayland/wayland_output.h"

struct xdg_wm_base;
struct zxdg_decoration_manager_v1;
struct wp_viewporter;
struct zxdg_output_manager_v1;
struct xdg_activation_v1;

namespace win32 {

struct WaylandGlobals {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wm_base = nullptr;
  // The seat is bound by WaylandSeat, which must listen from the first event on.
  uint32_t seat_name = 0;
  uint32_t seat_version = 0;
  // Optional: each one absent is a feature the driver does without.
  zxdg_decoration_manager_v1* decorations = nullptr;
  wp_viewporter* viewporter = nullptr;
  zxdg_output_manager_v1* output_manager = nullptr;
  xdg_activation_v1* activation = nullptr;
  WaylandOutputs outputs;
};

class WaylandConnection {
 public:
  static std::unique_ptr<WaylandConnection> open();
  ~WaylandConnection();
  WaylandConnection(const WaylandConnection&) = delete;
  WaylandConnection& operator=(const WaylandConnection&) = delete;

  wl_display* display() const { return display_; }
  wl_registry* registry() const { return registry_; }
  WaylandGlobals& globals() { return globals_; }
  const WaylandGlobals& globals() const { return globals_; }
  // The name the display was reached by, for messages.
  const std::string& name() const { return name_; }
  // Why the connection failed, once wl_display_get_error says it has; empty while it works.
  std::string failure() const;

  // Leaves xdg-decoration unused, as if the compositor did not offer it.
  void forget_decorations();

  // The output the process takes its scale from: the first one the compositor announced.
  const WaylandOutput* first_output() const;

 private:
  WaylandConnection(wl_display* display, std::string name);
  static void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
  static void on_global_remove(void* data, wl_registry* registry, uint32_t name);

  wl_display* display_;
  std::string name_;
  wl_registry* registry_ = nullptr;
  WaylandGlobals globals_;
};

}  // namespace win32
