/*
 * Sends a pixel buffer to a window as a series of PutImage requests, each carrying a band of whole
 * rows. The pixel format is checked before anything is sent, then bands go out from top to bottom,
 * byte-swapped where needed.
 */
#include "driver/x11/tray_put_image.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace win32 {

namespace {

uint8_t bits_per_pixel(xcb_connection_t* connection, uint8_t depth) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
    if (it.data->depth == depth) return it.data->bits_per_pixel;
  // Zero matches no real format, so the caller's test for 32 bits fails for a depth the server
  // does not list.
  return 0;
}

}  // namespace

bool tray_put_image(xcb_connection_t* connection, xcb_window_t window, xcb_gcontext_t gc, uint8_t depth,
                    const TrayPixels& pixels) {
  if ((depth != 24 && depth != 32) || bits_per_pixel(connection, depth) != 32) return false;
  if (pixels.width <= 0 || pixels.height <= 0) return true;

  const xcb_setup_t* setup = xcb_get_setup(connection);
  const bool server_lsb = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  // Equal byte orders need no swap: a little-endian program on an LSB-first server sends its words
  // as they are.
  const bool swap = server_lsb != (std::endian::native == std::endian::little);

  // The maximum request length is in 4-byte units and includes the 24-byte request header.
  const uint32_t max_words = xcb_get_maximum_request_length(connection);
  const uint32_t row_words = static_cast<uint32_t>(pixels.width);
  // With a limit of 65535 words and a width of 24, this is 65527 / 24 = 2730 rows. The outer max
  // keeps it at one row or more, so the loop below always advances.
  const uint32_t rows_per_request = std::max<uint32_t>(1, (max_words > 8 ? max_words - 8 : 1) / row_words);

  std::vector<uint32_t> swapped;
  for (int32_t y = 0; y < pixels.height;) {
    const int32_t rows = static_cast<int32_t>(std::min<uint32_t>(rows_per_request, uint32_t(pixels.height - y)));
    const uint32_t* data = pixels.data.data() + static_cast<size_t>(y) * row_words;
    const size_t count = static_cast<size_t>(rows) * row_words;
    if (swap) {
      // The caller's pixels are const, so the swap works on a copy of this band.
      swapped.assign(data, data + count);
      for (uint32_t& w : swapped) w = __builtin_bswap32(w);
      data = swapped.data();
    }
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, static_cast<uint16_t>(pixels.width),
                  static_cast<uint16_t>(rows), 0, static_cast<int16_t>(y), 0, depth,
                  static_cast<uint32_t>(count * 4), reinterpret_cast<const uint8_t*>(data));
    y += rows;
  }
  return true;
}

}  // namespace win32
