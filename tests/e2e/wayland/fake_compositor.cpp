// A compositor that is not one, for the driver's faults: it listens on the socket named in
// WAYLAND_DISPLAY and offers only the globals the mode asks for.
//   no-shell          wl_compositor and wl_shm, but no xdg_wm_base
//   error-on-surface  those and xdg_wm_base, and a protocol error for the first surface made
// Usage: fake_compositor MODE (it runs until killed)
#include <wayland-server.h>

#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "xdg-shell-server-protocol.h"

namespace {

void refuse_surface(wl_client*, wl_resource* compositor, uint32_t) {
  wl_resource_post_error(compositor, 0, "this compositor makes no surfaces");
}
void ignore_region(wl_client*, wl_resource*, uint32_t) {}
const struct wl_compositor_interface compositor_implementation = {refuse_surface, ignore_region};

void ignore_pool(wl_client*, wl_resource*, uint32_t, int32_t fd, int32_t) { close(fd); }
const struct wl_shm_interface shm_implementation = {ignore_pool};

void ignore(wl_client*, wl_resource*) {}
void ignore_id(wl_client*, wl_resource*, uint32_t) {}
void ignore_surface(wl_client*, wl_resource*, uint32_t, wl_resource*) {}
void ignore_pong(wl_client*, wl_resource*, uint32_t) {}
const struct xdg_wm_base_interface wm_base_implementation = {ignore, ignore_id, ignore_surface, ignore_pong};

struct Offer {
  const wl_interface* interface;
  const void* implementation;
};
const Offer compositor_offer{&wl_compositor_interface, &compositor_implementation};
const Offer shm_offer{&wl_shm_interface, &shm_implementation};
const Offer wm_base_offer{&xdg_wm_base_interface, &wm_base_implementation};

void bind(wl_client* client, void* data, uint32_t version, uint32_t id) {
  const auto* offer = static_cast<const Offer*>(data);
  wl_resource* resource = wl_resource_create(client, offer->interface, int(version), id);
  if (!resource) {
    wl_client_post_no_memory(client);
    return;
  }
  wl_resource_set_implementation(resource, offer->implementation, nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "no-shell") != 0 && std::strcmp(argv[1], "error-on-surface") != 0)) {
    std::fprintf(stderr, "usage: %s no-shell|error-on-surface\n", argv[0]);
    return 2;
  }
  wl_display* display = wl_display_create();
  if (wl_display_add_socket(display, nullptr) != 0) {
    std::fprintf(stderr, "fake_compositor: cannot listen on WAYLAND_DISPLAY's socket\n");
    return 1;
  }
  auto offer = [display](const Offer& o, int version) {
    wl_global_create(display, o.interface, version, const_cast<Offer*>(&o), bind);
  };
  offer(compositor_offer, 4);
  offer(shm_offer, 1);
  if (std::strcmp(argv[1], "error-on-surface") == 0) offer(wm_base_offer, 2);
  std::printf("ready\n");
  std::fflush(stdout);
  wl_display_run(display);
  wl_display_destroy(display);
  return 0;
}
