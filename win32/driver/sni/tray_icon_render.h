// Draws the icon image at the size the tray gives it, for the icon window and for the
// pixmaps handed to a StatusNotifierItem host.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "driver/driver.h"

namespace win32 {

// A block of cairo ARGB32 pixels (premultiplied, native-endian words), rows packed.
struct TrayPixels {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> data;
};

// The image scaled into a size x size square. An image scaled up by a whole factor keeps
// its hard pixel edges; any other factor is filtered so that nothing shimmers or drops out.
// An empty or malformed image gives a fully transparent square.
TrayPixels tray_render_icon(const IconImage& image, int32_t size);

// A width x height icon window's contents: the image centred in the largest square that
// fits, over `background` (0xRRGGBB, opaque) or over transparency when none is given.
TrayPixels tray_compose_icon(const IconImage& image, int32_t width, int32_t height,
                             std::optional<uint32_t> background);

// Straight (not premultiplied) 0xAARRGGBB from a premultiplied word.
uint32_t tray_unpremultiply(uint32_t premultiplied);

}  // namespace win32
