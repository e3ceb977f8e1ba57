/*
 * Connects to the compositor and collects its globals before the driver makes any window. open()
 * connects, registers the registry callbacks and makes two round trips, during which on_global
 * fills globals_; it then checks the globals that are required and returns either the finished
 * object or null. Later, on_global_remove keeps the list of outputs current as events are
 * dispatched. The callbacks hold a raw pointer to the connection, so it lives at one heap address
 * and cannot be copied.
 */
#include "driver/wayland/wayland_connection.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "viewporter-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace win32 {
namespace {

// The versions the driver is written against: surface damage in buffer pixels and
// buffer scale need wl_compositor 4.
constexpr uint32_t compositor_version = 4;
constexpr uint32_t shm_version = 1;
constexpr uint32_t wm_base_version = 2;
constexpr uint32_t output_version = 3;

// Binds at the lower of the offered and wanted versions: offered 6 and wanted 4 gives 4, offered 1
// and wanted 3 gives 1. Asking for more than was offered is a protocol error, and a newer version
// could send events the listeners have no handler for.
template <typename T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, offered < wanted ? offered : wanted));
}

// A compositor may treat a client that leaves pings unanswered as hung.
void on_ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener wm_base_listener = {on_ping};

// Used for messages and the check in open(); the connection itself reads the environment again
// inside libwayland. The result is not empty, which open() relies on when it looks at the first
// character.
std::string display_name() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return name && *name ? name : "wayland-0";
}

}  // namespace

// Runs once per announced global, in whatever order the compositor chooses. The null checks make
// the first of each kind win, while outputs are collected one and all.
void WaylandConnection::on_global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                                  uint32_t version) {
  WaylandGlobals& g = static_cast<WaylandConnection*>(data)->globals_;
  auto is = [interface](const wl_interface& i) { return std::strcmp(interface, i.name) == 0; };
  // An older compositor global is left unbound, so open() reports it as missing.
  if (is(wl_compositor_interface) && !g.compositor && version >= compositor_version) {
    g.compositor = bind<wl_compositor>(registry, name, &wl_compositor_interface, version, compositor_version);
  } else if (is(wl_shm_interface) && !g.shm) {
    g.shm = bind<wl_shm>(registry, name, &wl_shm_interface, version, shm_version);
  } else if (is(xdg_wm_base_interface) && !g.wm_base) {
    g.wm_base = bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, wm_base_version);
    xdg_wm_base_add_listener(g.wm_base, &wm_base_listener, nullptr);
  } else if (is(wl_seat_interface) && !g.seat_name) {
    // One seat is all a desktop program meets; a second one is not looked at.
    g.seat_name = name;
    g.seat_version = version;
  } else if (is(wl_output_interface)) {
    auto* output = bind<wl_output>(registry, name, &wl_output_interface, version, output_version);
    g.outputs.push_back(std::make_unique<WaylandOutput>(output, name));
    // The xdg-output manager may still be null here, if it is announced after this output; open()
    // repeats the call for that case.
    g.outputs.back()->describe_with(g.output_manager);
  } else if (is(zxdg_decoration_manager_v1_interface) && !g.decorations) {
    g.decorations = bind<zxdg_decoration_manager_v1>(registry, name, &zxdg_decoration_manager_v1_interface, version, 1);
  } else if (is(wp_viewporter_interface) && !g.viewporter) {
    g.viewporter = bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
  } else if (is(zxdg_output_manager_v1_interface) && !g.output_manager) {
    g.output_manager = bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, 1);
  } else if (is(xdg_activation_v1_interface) && !g.activation) {
    g.activation = bind<xdg_activation_v1>(registry, name, &xdg_activation_v1_interface, version, 1);
  }
}

void WaylandConnection::on_global_remove(void* data, wl_registry*, uint32_t name) {
  // Outputs come and go with monitors; the other globals live as long as the compositor.
  WaylandOutputs& outputs = static_cast<WaylandConnection*>(data)->globals_.outputs;
  for (auto it = outputs.begin(); it != outputs.end(); ++it)
    if ((*it)->name == name) {
      // Erasing destroys the WaylandOutput and invalidates the iterator, hence the immediate
      // return. A name that belongs to another kind of global matches nothing and is ignored.
      outputs.erase(it);
      return;
    }
}

std::unique_ptr<WaylandConnection> WaylandConnection::open() {
  std::string name = display_name();
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // An absolute socket path or an inherited socket in WAYLAND_SOCKET needs no runtime directory,
  // so its absence matters just for a relative name.
  if (name.front() != '/' && !std::getenv("WAYLAND_SOCKET") && (!runtime || !*runtime)) {
    std::fprintf(stderr,
                 "vistrel: cannot reach the Wayland compositor \"%s\": XDG_RUNTIME_DIR is not set, and the "
                 "compositor's socket is found through it (set it as the desktop session does, or W32_DRIVER=x11 "
                 "with DISPLAY for an X server)\n",
                 name.c_str());
    return nullptr;
  }
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr,
                 "vistrel: cannot reach the Wayland compositor \"%s\" (%s; set WAYLAND_DISPLAY to a running "
                 "compositor, or W32_DRIVER=x11 with DISPLAY for an X server)\n",
                 name.c_str(), std::strerror(errno));
    return nullptr;
  }
  // From here the object owns the display, so the early returns below also release what was bound
  // and disconnect.
  std::unique_ptr<WaylandConnection> c(new WaylandConnection(display, name));
  // libwayland stores the pointer to the listener, not a copy, so the listener must outlive this
  // call.
  static const wl_registry_listener registry_listener = {on_global, on_global_remove};
  c->registry_ = wl_display_get_registry(display);
  wl_registry_add_listener(c->registry_, &registry_listener, c.get());
  // The first round trip lists the globals, the second the outputs' first description.
  bool answered = wl_display_roundtrip(display) >= 0;
  // Outputs announced before the xdg-output manager are described now.
  for (auto& output : c->globals_.outputs) output->describe_with(c->globals_.output_manager);
  // A failed first round trip skips the second, and failure() is read while the connection still
  // exists.
  if (!answered || wl_display_roundtrip(display) < 0) {
    std::fprintf(stderr, "vistrel: the Wayland compositor \"%s\" did not answer: %s\n", name.c_str(),
                 c->failure().c_str());
    return nullptr;
  }
  // Names just the first one missing, in this order. The optional globals are not checked.
  const char* missing = !c->globals_.compositor ? "wl_compositor (version 4)"
                        : !c->globals_.shm      ? "wl_shm"
                        : !c->globals_.wm_base  ? "xdg_wm_base (xdg-shell)"
                                                : nullptr;
  if (missing) {
    std::fprintf(stderr,
                 "vistrel: the Wayland compositor \"%s\" does not offer %s, which this program needs for its "
                 "windows (use W32_DRIVER=x11 to run through XWayland)\n",
                 name.c_str(), missing);
    return nullptr;
  }
  return c;
}

WaylandConnection::WaylandConnection(wl_display* display, std::string name)
    : display_(display), name_(std::move(name)) {}

// The bound objects go first because they belong to the display and must not be touched after the
// disconnect.
WaylandConnection::~WaylandConnection() {
  WaylandGlobals& g = globals_;
  g.outputs.clear();
  if (g.activation) xdg_activation_v1_destroy(g.activation);
  if (g.output_manager) zxdg_output_manager_v1_destroy(g.output_manager);
  if (g.viewporter) wp_viewporter_destroy(g.viewporter);
  if (g.decorations) zxdg_decoration_manager_v1_destroy(g.decorations);
  if (g.wm_base) xdg_wm_base_destroy(g.wm_base);
  if (g.shm) wl_shm_destroy(g.shm);
  if (g.compositor) wl_compositor_destroy(g.compositor);
  if (registry_) wl_registry_destroy(registry_);
  // The destroy requests are merely queued until this sends them.
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

std::string WaylandConnection::failure() const {
  int error = wl_display_get_error(display_);
  if (!error) return {};
  // EPROTO means the compositor rejected a request; libwayland then also knows which interface,
  // object and code were involved. Other errors are plain errno values from the socket.
  if (error == EPROTO) {
    const wl_interface* interface = nullptr;
    uint32_t id = 0;
    uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
    return "the compositor ended the connection over a protocol error (" +
           std::string(interface ? interface->name : "unknown interface") + " error " + std::to_string(code) +
           " on object " + std::to_string(id) + ")";
  }
  return std::string("the connection broke (") + std::strerror(error) + ")";
}

void WaylandConnection::forget_decorations() {
  if (globals_.decorations) zxdg_decoration_manager_v1_destroy(globals_.decorations);
  // The null pointer is what makes the driver draw its own frames. It also keeps the destructor
  // from destroying the manager twice.
  globals_.decorations = nullptr;
}

// Once the first output is unplugged this gives the next one left, and null when none is. The
// pointer is good until that output is removed.
const WaylandOutput* WaylandConnection::first_output() const {
  return globals_.outputs.empty() ? nullptr : globals_.outputs.front().get();
}

}  // namespace win32
