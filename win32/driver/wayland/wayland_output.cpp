#include "driver/wayland/wayland_output.h"

namespace win32 {
namespace {

void on_geometry(void* data, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                 int32_t transform) {
  static_cast<WaylandOutput*>(data)->transform = transform;
}

void on_mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
  if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
  auto* o = static_cast<WaylandOutput*>(data);
  o->mode_width = width;
  o->mode_height = height;
}

void on_done(void* data, wl_output*) { static_cast<WaylandOutput*>(data)->done = true; }

void on_scale(void* data, wl_output*, int32_t factor) {
  if (factor >= 1) static_cast<WaylandOutput*>(data)->scale = factor;
}

void on_name(void*, wl_output*, const char*) {}
void on_description(void*, wl_output*, const char*) {}

const wl_output_listener output_listener = {on_geometry, on_mode, on_done, on_scale, on_name,
                                            on_description};

bool turned(int32_t transform) {
  return transform == WL_OUTPUT_TRANSFORM_90 || transform == WL_OUTPUT_TRANSFORM_270 ||
         transform == WL_OUTPUT_TRANSFORM_FLIPPED_90 || transform == WL_OUTPUT_TRANSFORM_FLIPPED_270;
}

}  // namespace

WaylandOutput::WaylandOutput(wl_output* output_, uint32_t name_) : output(output_), name(name_) {
  wl_output_add_listener(output, &output_listener, this);
}

WaylandOutput::~WaylandOutput() {
  if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
    wl_output_release(output);
  else
    wl_output_destroy(output);
}

int32_t WaylandOutput::logical_width() const {
  return (turned(transform) ? mode_height : mode_width) / scale;
}

int32_t WaylandOutput::logical_height() const {
  return (turned(transform) ? mode_width : mode_height) / scale;
}

}  // namespace win32
