// The compositor's outputs as wl_output describes them: the integer scale, the current
// mode's size in device pixels and the transform; and, where xdg-output is offered, the
// logical size, which at a fractional scale is what tells that scale (wl_output rounds it
// up). The process draws at the scale of the output it starts on.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <vector>

struct zxdg_output_v1;
struct zxdg_output_manager_v1;

namespace win32 {

struct WaylandOutput {
  wl_output* output = nullptr;
  uint32_t name = 0;  // the registry's name for the global
  int32_t scale = 1;
  int32_t mode_width = 0;
  int32_t mode_height = 0;
  int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
  bool done = false;
  zxdg_output_v1* xdg_output = nullptr;
  int32_t xdg_logical_width = 0;
  int32_t xdg_logical_height = 0;

  WaylandOutput(wl_output* output, uint32_t name);
  ~WaylandOutput();
  WaylandOutput(const WaylandOutput&) = delete;
  WaylandOutput& operator=(const WaylandOutput&) = delete;

  // Asks xdg-output for the logical size.
  void describe_with(zxdg_output_manager_v1* manager);
  // The size a client sees: xdg-output's, else the mode turned by the transform and divided
  // by the scale.
  int32_t logical_width() const;
  int32_t logical_height() const;
  // The scale in 120ths that the mode and the logical size give; 0 when unknown.
  int32_t fractional_per120() const;
};

using WaylandOutputs = std::vector<std::unique_ptr<WaylandOutput>>;

}  // namespace win32
