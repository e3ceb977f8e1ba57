/*
 * Collects what wl_output and xdg-output events say about one monitor and works out its logical
 * size and scale. The constructor and describe_with register listeners with the object itself as
 * their data, and the handlers write straight into its fields as events are dispatched. The size
 * and scale getters compute from whatever has arrived so far and prefer the xdg-output size to the
 * mode.
 */
#include "driver/wayland/wayland_output.h"

#include "xdg-output-unstable-v1-client-protocol.h"

namespace win32 {
namespace {

void on_geometry(void* data, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                 int32_t transform) {
  static_cast<WaylandOutput*>(data)->transform = transform;
}

void on_mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
  // An output may announce modes it is not using; only the current one may set the size.
  if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
  auto* o = static_cast<WaylandOutput*>(data);
  o->mode_width = width;
  o->mode_height = height;
}

void on_done(void* data, wl_output*) { static_cast<WaylandOutput*>(data)->done = true; }

void on_scale(void* data, wl_output*, int32_t factor) {
  // Factors below 1 are dropped, so scale, which starts at 1, can never be a zero divisor in
  // logical_width or logical_height.
  if (factor >= 1) static_cast<WaylandOutput*>(data)->scale = factor;
}

void on_name(void*, wl_output*, const char*) {}
void on_description(void*, wl_output*, const char*) {}

const wl_output_listener output_listener = {on_geometry, on_mode, on_done, on_scale, on_name,
                                            on_description};

void on_logical_position(void*, zxdg_output_v1*, int32_t, int32_t) {}
void on_logical_size(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
  auto* o = static_cast<WaylandOutput*>(data);
  o->xdg_logical_width = width;
  o->xdg_logical_height = height;
}
void on_xdg_done(void*, zxdg_output_v1*) {}
void on_xdg_name(void*, zxdg_output_v1*, const char*) {}
void on_xdg_description(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener xdg_output_listener = {on_logical_position, on_logical_size, on_xdg_done, on_xdg_name,
                                                     on_xdg_description};

// The quarter turns swap the axes: a 3840x2160 mode turned by 90 at scale 2 is 1080 wide and 1920
// high.
bool turned(int32_t transform) {
  return transform == WL_OUTPUT_TRANSFORM_90 || transform == WL_OUTPUT_TRANSFORM_270 ||
         transform == WL_OUTPUT_TRANSFORM_FLIPPED_90 || transform == WL_OUTPUT_TRANSFORM_FLIPPED_270;
}

}  // namespace

WaylandOutput::WaylandOutput(wl_output* output_, uint32_t name_) : output(output_), name(name_) {
  wl_output_add_listener(output, &output_listener, this);
}

void WaylandOutput::describe_with(zxdg_output_manager_v1* manager) {
  // A repeated call keeps the existing object, and a null manager leaves the size to be derived
  // from the mode.
  if (xdg_output || !manager) return;
  xdg_output = zxdg_output_manager_v1_get_xdg_output(manager, output);
  zxdg_output_v1_add_listener(xdg_output, &xdg_output_listener, this);
}

WaylandOutput::~WaylandOutput() {
  if (xdg_output) zxdg_output_v1_destroy(xdg_output);
  if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
    wl_output_release(output);
  else
    wl_output_destroy(output);
}

int32_t WaylandOutput::logical_width() const {
  if (xdg_logical_width > 0) return xdg_logical_width;
  return (turned(transform) ? mode_height : mode_width) / scale;
}

int32_t WaylandOutput::logical_height() const {
  if (xdg_logical_height > 0) return xdg_logical_height;
  return (turned(transform) ? mode_width : mode_height) / scale;
}

int32_t WaylandOutput::fractional_per120() const {
  int32_t device = turned(transform) ? mode_height : mode_width;
  if (xdg_logical_width <= 0 || device <= 0) return 0;
  // Adding half the divisor rounds to nearest: 2560 device pixels over 1707 logical ones is
  // 179.96, which plain division would cut to 179 and this makes 180.
  return int32_t((int64_t(device) * 120 + xdg_logical_width / 2) / xdg_logical_width);
}

}  // namespace win32
