// The last presented image of a surface, kept on the server in a pixmap. A present uploads
// the changed part into the pixmap (through shared memory where the server offers it, else
// in put-image requests within the request size limit) and then copies it to the window in
// one request, so the window never shows a half-drawn frame; an expose is answered from
// the pixmap without asking the layer to paint.
#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "driver/driver.h"

namespace win32 {

// What every backing of one connection shares: the drawing context, the depth, whether
// shared memory works and how large a request may be.
struct X11PixelTransport {
  xcb_connection_t* connection = nullptr;
  xcb_gcontext_t gc = XCB_NONE;
  uint8_t depth = 24;
  uint32_t max_request_bytes = 0;

  // Asks for what opening needs of the extensions, before the driver's first wait, so that
  // their answers come with it.
  static void prefetch(xcb_connection_t* connection);
  // Enables big requests once the answer about the extension is on its way.
  static void prefetch_request_length(xcb_connection_t* connection);
  // Creates the context on `root`; asks the server about shared memory without waiting.
  void open(xcb_connection_t* connection, xcb_window_t root, uint8_t depth);
  void close();
  // Whether shared memory works; the answer is read at the first question, long after it came.
  bool shared_memory();
  // From now on every upload goes in plain requests.
  void give_up_shared_memory();

 private:
  enum class Shm { unknown, works, refused };
  Shm shm_ = Shm::refused;
  xcb_shm_query_version_cookie_t shm_version_{};
};

// How many whole rows of `width` 32-bit pixels fit in one put-image request.
int32_t rows_per_put_image(int32_t width, uint32_t max_request_bytes);

// Clamps `dirty` to a width x height image; an empty result has right <= left.
ScreenRect clamp_to_image(const ScreenRect& dirty, int32_t width, int32_t height);

class X11Backing {
 public:
  X11Backing(X11PixelTransport* transport, xcb_window_t window);
  ~X11Backing();
  X11Backing(const X11Backing&) = delete;
  X11Backing& operator=(const X11Backing&) = delete;

  void present(const PixelView& pixels, const ScreenRect& dirty);
  // Repaints `area` (window coordinates) from the kept image; nothing before the first present.
  void redraw(const ScreenRect& area);
  bool has_image() const { return pixmap_ != XCB_NONE; }
  bool holds(int32_t width, int32_t height) const { return has_image() && width == width_ && height == height_; }
  // Reads the kept image back from the server into `to` (`stride` bytes a row), opaque.
  bool read_back(uint32_t* to, int32_t width, int32_t height, int32_t stride);
  // Gives back the shared-memory segment and the upload buffer while the program sleeps;
  // the next present attaches a new segment. The server's pixmap keeps the image.
  void release_idle_memory();

 private:
  void resize(int32_t width, int32_t height);
  bool attach_shared_memory(size_t bytes);
  void release_shared_memory();
  void release();
  void upload_shared(const PixelView& pixels, const ScreenRect& area);
  void upload_requests(const PixelView& pixels, const ScreenRect& area);

  X11PixelTransport* transport_;
  xcb_window_t window_;
  xcb_pixmap_t pixmap_ = XCB_NONE;
  int32_t width_ = 0;
  int32_t height_ = 0;
  xcb_shm_seg_t segment_ = XCB_NONE;
  uint32_t* shared_ = nullptr;
  // The server may still be reading the segment from the previous upload.
  bool shared_in_flight_ = false;
  bool presented_since_idle_ = false;
  std::vector<uint32_t> band_;
};

}  // namespace win32
