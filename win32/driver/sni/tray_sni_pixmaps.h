// The icon as a StatusNotifierItem host wants it: several sizes, each ARGB32 with straight
// alpha in network byte order (A, R, G, B bytes per pixel).
#pragma once

#include <cstdint>
#include <vector>

#include "driver/driver.h"

namespace win32 {

struct SniPixmap {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> bytes;
};

// The common panel sizes that the image can be drawn at without scaling up (16, 22, 24, 32,
// 48), plus the image's own size when it is not among them and not larger than the
// largest; an image smaller than all of them is given at its own size. Smallest first.
std::vector<SniPixmap> sni_pixmaps(const IconImage& image);

}  // namespace win32
