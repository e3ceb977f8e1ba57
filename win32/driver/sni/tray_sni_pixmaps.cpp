/*
 * Turns one icon image into a list of pixmaps in ascending size. It first settles which sizes to
 * give, then renders the image at each one and rewrites the premultiplied words as straight-alpha
 * bytes. An image whose pixel count does not match its size squared yields an empty list.
 */
#include "driver/sni/tray_sni_pixmaps.h"

#include <algorithm>

#include "driver/sni/tray_icon_render.h"

namespace win32 {

std::vector<SniPixmap> sni_pixmaps(const IconImage& image) {
  std::vector<SniPixmap> out;
  if (image.size <= 0 || image.argb.size() != static_cast<size_t>(image.size) * static_cast<size_t>(image.size))
    return out;
  constexpr int32_t panel_sizes[] = {16, 22, 24, 32, 48};
  std::vector<int32_t> sizes;
  for (int32_t s : panel_sizes)
    if (s <= image.size) sizes.push_back(s);
  // An image of 40 gives 16, 22, 24, 32 and 40; one of 64 stops at 48; one of 10 gives just 10.
  if (image.size <= panel_sizes[std::size(panel_sizes) - 1] &&
      std::find(sizes.begin(), sizes.end(), image.size) == sizes.end())
    sizes.push_back(image.size);
  std::sort(sizes.begin(), sizes.end());

  for (int32_t size : sizes) {
    const TrayPixels pixels = tray_render_icon(image, size);
    SniPixmap pixmap{size, size, {}};
    pixmap.bytes.reserve(pixels.data.size() * 4);
    for (uint32_t word : pixels.data) {
      const uint32_t argb = tray_unpremultiply(word);
      // Shifting from the top byte down puts alpha first whatever the machine's own byte order.
      pixmap.bytes.push_back(static_cast<uint8_t>(argb >> 24));
      pixmap.bytes.push_back(static_cast<uint8_t>(argb >> 16));
      pixmap.bytes.push_back(static_cast<uint8_t>(argb >> 8));
      pixmap.bytes.push_back(static_cast<uint8_t>(argb));
    }
    out.push_back(std::move(pixmap));
  }
  return out;
}

}  // namespace win32
