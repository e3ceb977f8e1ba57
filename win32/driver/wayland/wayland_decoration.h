// The frame the driver draws itself where the compositor will not (no xdg-decoration, or
// it asks for client-side frames): the layer's frame rectangle around the client area,
// with a caption showing the title and the minimise and close buttons the window has.
// The layer's own window rectangle stays exact: the frame is drawn at its size.
// Deliberately not: resizing borders, a system menu, or the theme of the desktop.
#pragma once

#include <cstdint>
#include <string>

#include "driver/driver.h"

namespace win32 {

enum class FrameHit : uint8_t { none, caption, minimize, close };

struct FrameLayout {
  int32_t width = 0;  // the whole frame, in pixels
  int32_t height = 0;
  ScreenRect client;  // the client area within the frame
  ScreenRect caption;
  ScreenRect minimize;  // empty when the window has no such button
  ScreenRect close;
};

FrameLayout frame_layout(const SurfaceParams& params);
// What a point of the frame (in its pixels) lies on; none inside the client area.
FrameHit frame_hit(const FrameLayout& layout, ScreenPoint point);
// Paints everything but the client area; `pressed` is the button held down, if any.
void paint_frame(uint32_t* pixels, int32_t stride, const FrameLayout& layout, const std::u16string& title,
                 bool active, FrameHit pressed, int dpi);

}  // namespace win32
