// The compositor's outputs as wl_output describes them: the integer scale, the current
// mode's size in device pixels and the transform. The process draws at the scale of the
// output it starts on; the others are kept for the screen size only.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace win32 {

struct WaylandOutput {
  wl_output* output = nullptr;
  uint32_t name = 0;  // the registry's name for the global
  int32_t scale = 1;
  int32_t mode_width = 0;
  int32_t mode_height = 0;
  int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
  bool done = false;

  WaylandOutput(wl_output* output, uint32_t name);
  ~WaylandOutput();
  WaylandOutput(const WaylandOutput&) = delete;
  WaylandOutput& operator=(const WaylandOutput&) = delete;

  // The size a client sees: the mode turned by the transform and divided by the scale.
  int32_t logical_width() const;
  int32_t logical_height() const;
};

using WaylandOutputs = std::vector<std::unique_ptr<WaylandOutput>>;

}  // namespace win32
