/*
 * Asks the compositor for activation tokens and spends them on surfaces. request() starts an
 * exchange and parks it in pending_; on_done finishes it later, when events are dispatched, by
 * activating the target and dropping the entry. Tokens that already exist, from the launcher or a
 * tray host, skip the exchange and go straight to activate().
 */
#include "driver/wayland/wayland_activation.h"

#include <cstdlib>

#include "xdg-activation-v1-client-protocol.h"

namespace win32 {

WaylandActivation::WaylandActivation(xdg_activation_v1* activation, std::function<wl_surface*(SurfaceId)> surface_of)
    : activation_(activation), surface_of_(std::move(surface_of)) {
  if (const char* token = std::getenv("XDG_ACTIVATION_TOKEN"); token && *token) {
    startup_token_ = token;
    // Children started by the program must not reuse the launcher's token.
    unsetenv("XDG_ACTIVATION_TOKEN");
  }
}

WaylandActivation::~WaylandActivation() {
  // Requests still unanswered are destroyed here, so no done event can reach a Pending that has
  // been freed.
  for (auto& p : pending_) xdg_activation_token_v1_destroy(p->token);
}

void WaylandActivation::request(SurfaceId target, const std::string& app_id, wl_seat* seat, uint32_t serial,
                                wl_surface* focused) {
  if (!activation_) return;
  // The listener keeps this raw address, so each Pending has its own heap block, which stays put
  // when the vector grows.
  auto p = std::make_unique<Pending>(Pending{this, xdg_activation_v1_get_activation_token(activation_), target});
  static const xdg_activation_token_v1_listener listener = {on_done};
  xdg_activation_token_v1_add_listener(p->token, &listener, p.get());
  // A serial of 0 stands for no input yet and is left out. Serial, surface and app id must all be
  // set before the commit.
  if (seat && serial) xdg_activation_token_v1_set_serial(p->token, serial, seat);
  if (focused) xdg_activation_token_v1_set_surface(p->token, focused);
  xdg_activation_token_v1_set_app_id(p->token, app_id.c_str());
  xdg_activation_token_v1_commit(p->token);
  pending_.push_back(std::move(p));
}

bool WaylandActivation::use_startup_token(SurfaceId target) {
  if (!activation_ || startup_token_.empty()) return false;
  // Emptying the member makes the token single-use: a second call answers false. The answer is
  // true even if the surface is already gone.
  std::string token = std::move(startup_token_);
  startup_token_.clear();
  activate(target, token.c_str());
  return true;
}

void WaylandActivation::use_token(SurfaceId target, const std::string& token) {
  if (activation_ && !token.empty()) activate(target, token.c_str());
}

void WaylandActivation::activate(SurfaceId target, const char* token) {
  // The target may have been destroyed while the token was on its way; the token then goes unused.
  if (wl_surface* surface = surface_of_(target)) xdg_activation_v1_activate(activation_, token, surface);
}

void WaylandActivation::on_done(void* data, xdg_activation_token_v1* token, const char* text) {
  auto* p = static_cast<Pending*>(data);
  WaylandActivation* self = p->owner;
  self->activate(p->target, text);
  xdg_activation_token_v1_destroy(token);
  // This frees p, so it has to stay the last step.
  std::erase_if(self->pending_, [p](const std::unique_ptr<Pending>& q) { return q.get() == p; });
}

}  // namespace win32
