// Taking the focus through xdg-activation: a token is asked for, carrying the user's latest
// input serial when there is one, and handed back with the surface to activate. The
// compositor decides; without the protocol nothing is asked at all. A token the program was
// started with (XDG_ACTIVATION_TOKEN, from a launcher) serves the first window shown.
#pragma once

#include <wayland-client.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver/driver.h"

struct xdg_activation_v1;
struct xdg_activation_token_v1;

namespace win32 {

class WaylandActivation {
 public:
  // `surface_of` finds the surface to activate once the token arrives (null if it is gone).
  WaylandActivation(xdg_activation_v1* activation, std::function<wl_surface*(SurfaceId)> surface_of);
  ~WaylandActivation();
  WaylandActivation(const WaylandActivation&) = delete;
  WaylandActivation& operator=(const WaylandActivation&) = delete;

  bool available() const { return activation_ != nullptr; }
  // `focused` is a surface of ours that has the focus now, if any.
  void request(SurfaceId target, const std::string& app_id, wl_seat* seat, uint32_t serial, wl_surface* focused);
  // Uses the launcher's token for this surface, once; answers whether there was one.
  bool use_startup_token(SurfaceId target);
  // Activates with a token someone else asked for (a notification-area host).
  void use_token(SurfaceId target, const std::string& token);

 private:
  struct Pending {
    WaylandActivation* owner;
    xdg_activation_token_v1* token;
    SurfaceId target;
  };
  static void on_done(void* data, xdg_activation_token_v1* token, const char* text);
  void activate(SurfaceId target, const char* token);

  xdg_activation_v1* activation_;
  std::function<wl_surface*(SurfaceId)> surface_of_;
  std::string startup_token_;
  std::vector<std::unique_ptr<Pending>> pending_;
};

}  // namespace win32
