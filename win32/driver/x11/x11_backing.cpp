#include "driver/x11/x11_backing.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/bigreq.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "driver/x11/x11_reply.h"

namespace win32 {
namespace {

// A put-image request carries a 24-byte header before its pixels.
constexpr uint32_t put_image_header_bytes = 24;
// Requests this large already move pixels at full speed; larger ones only hold the
// server's attention longer.
constexpr uint32_t largest_useful_request = 4u << 20;
// Parts of rows are gathered into bands of at most this size before they are sent.
constexpr uint32_t largest_copied_band = 256u << 10;

const uint32_t* row_of(const PixelView& pixels, int32_t y) {
  return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels.data) +
                                           size_t(y) * size_t(pixels.stride));
}

void sync(xcb_connection_t* c) {
  XcbReply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace

void X11PixelTransport::prefetch(xcb_connection_t* c) {
  // Asking for the request length waits until xcb knows whether BIG-REQUESTS is there, so
  // only the question about the extension goes in the first batch.
  xcb_prefetch_extension_data(c, &xcb_big_requests_id);
  xcb_prefetch_extension_data(c, &xcb_shm_id);
}

void X11PixelTransport::prefetch_request_length(xcb_connection_t* c) { xcb_prefetch_maximum_request_length(c); }

void X11PixelTransport::open(xcb_connection_t* c, xcb_window_t root, uint8_t root_depth) {
  connection = c;
  depth = root_depth;
  gc = xcb_generate_id(c);
  // Without graphics exposures every copy would be answered by a NoExpose event.
  uint32_t values[] = {0};
  xcb_create_gc(c, gc, root, XCB_GC_GRAPHICS_EXPOSURES, values);
  uint64_t limit = uint64_t(xcb_get_maximum_request_length(c)) * 4;
  max_request_bytes = uint32_t(std::min<uint64_t>(limit, largest_useful_request));
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shm_id);
  if (ext && ext->present) {
    shm_version_ = xcb_shm_query_version(c);
    shm_ = Shm::unknown;
  }
}

void X11PixelTransport::give_up_shared_memory() {
  if (shm_ == Shm::unknown) xcb_discard_reply(connection, shm_version_.sequence);
  shm_ = Shm::refused;
}

bool X11PixelTransport::shared_memory() {
  if (shm_ == Shm::unknown) {
    XcbReply<xcb_shm_query_version_reply_t> version(xcb_shm_query_version_reply(connection, shm_version_, nullptr));
    shm_ = version ? Shm::works : Shm::refused;
  }
  return shm_ == Shm::works;
}

void X11PixelTransport::close() {
  give_up_shared_memory();
  if (connection && gc != XCB_NONE) xcb_free_gc(connection, gc);
  gc = XCB_NONE;
}

int32_t rows_per_put_image(int32_t width, uint32_t max_request_bytes) {
  if (width <= 0 || max_request_bytes <= put_image_header_bytes) return 1;
  uint64_t rows = (uint64_t(max_request_bytes) - put_image_header_bytes) / (uint64_t(width) * 4);
  return int32_t(std::clamp<uint64_t>(rows, 1, 32767));
}

ScreenRect clamp_to_image(const ScreenRect& dirty, int32_t width, int32_t height) {
  ScreenRect r{std::clamp(dirty.left, 0, width), std::clamp(dirty.top, 0, height), std::clamp(dirty.right, 0, width),
               std::clamp(dirty.bottom, 0, height)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

X11Backing::X11Backing(X11PixelTransport* transport, xcb_window_t window) : transport_(transport), window_(window) {}

X11Backing::~X11Backing() { release(); }

void X11Backing::release() {
  xcb_connection_t* c = transport_->connection;
  if (pixmap_ != XCB_NONE) xcb_free_pixmap(c, pixmap_);
  pixmap_ = XCB_NONE;
  release_shared_memory();
  width_ = height_ = 0;
}

void X11Backing::release_shared_memory() {
  if (segment_ != XCB_NONE) {
    // The server must be done reading before the memory goes.
    if (shared_in_flight_) sync(transport_->connection);
    xcb_shm_detach(transport_->connection, segment_);
  }
  if (shared_) shmdt(shared_);
  segment_ = XCB_NONE;
  shared_ = nullptr;
  shared_in_flight_ = false;
}

bool X11Backing::attach_shared_memory(size_t bytes) {
  xcb_connection_t* c = transport_->connection;
  int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* memory = shmat(id, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return false;
  }
  xcb_shm_seg_t segment = xcb_generate_id(c);
  XcbReply<xcb_generic_error_t> error(xcb_request_check(c, xcb_shm_attach_checked(c, segment, uint32_t(id), 1)));
  // Marked for removal at once: the segment then disappears with the last detach, even if
  // the process dies.
  shmctl(id, IPC_RMID, nullptr);
  if (error) {
    shmdt(memory);
    return false;
  }
  segment_ = segment;
  shared_ = static_cast<uint32_t*>(memory);
  return true;
}

void X11Backing::resize(int32_t width, int32_t height) {
  release();
  xcb_connection_t* c = transport_->connection;
  pixmap_ = xcb_generate_id(c);
  xcb_create_pixmap(c, transport_->depth, pixmap_, window_, uint16_t(width), uint16_t(height));
  width_ = width;
  height_ = height;
}

void X11Backing::upload_shared(const PixelView& pixels, const ScreenRect& area) {
  xcb_connection_t* c = transport_->connection;
  if (shared_in_flight_) sync(c);
  for (int32_t y = area.top; y < area.bottom; ++y)
    std::memcpy(shared_ + size_t(y) * size_t(width_) + size_t(area.left), row_of(pixels, y) + area.left,
                size_t(area.width()) * 4);
  xcb_shm_put_image(c, pixmap_, transport_->gc, uint16_t(width_), uint16_t(height_), uint16_t(area.left),
                    uint16_t(area.top), uint16_t(area.width()), uint16_t(area.height()), int16_t(area.left),
                    int16_t(area.top), transport_->depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, 0);
  shared_in_flight_ = true;
}

void X11Backing::upload_requests(const PixelView& pixels, const ScreenRect& area) {
  xcb_connection_t* c = transport_->connection;
  int32_t width = area.width();
  // Whole rows without padding lie one after another in the image: they go as they are,
  // since xcb has written a request's data out before it returns. Anything else is copied
  // a small band at a time, so that the copy never costs a window-sized buffer.
  const bool contiguous = area.left == 0 && width == pixels.width && pixels.stride == width * 4;
  const uint32_t request_bytes = contiguous ? transport_->max_request_bytes
                                            : std::min(transport_->max_request_bytes, largest_copied_band);
  int32_t band_rows = rows_per_put_image(width, request_bytes);
  for (int32_t top = area.top; top < area.bottom; top += band_rows) {
    int32_t rows = std::min(band_rows, area.bottom - top);
    const uint32_t* data = row_of(pixels, top);
    if (!contiguous) {
      band_.resize(size_t(width) * size_t(rows));
      for (int32_t y = 0; y < rows; ++y)
        std::memcpy(band_.data() + size_t(y) * size_t(width), row_of(pixels, top + y) + area.left,
                    size_t(width) * 4);
      data = band_.data();
    }
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_, transport_->gc, uint16_t(width), uint16_t(rows),
                  int16_t(area.left), int16_t(top), 0, transport_->depth, uint32_t(size_t(width) * rows * 4),
                  reinterpret_cast<const uint8_t*>(data));
  }
}

void X11Backing::present(const PixelView& pixels, const ScreenRect& dirty) {
  if (!pixels.data || pixels.width <= 0 || pixels.height <= 0 || pixels.width > 32767 || pixels.height > 32767 ||
      pixels.stride < pixels.width * 4)
    return;
  ScreenRect area = clamp_to_image(dirty, pixels.width, pixels.height);
  if (pixmap_ == XCB_NONE || width_ != pixels.width || height_ != pixels.height) {
    resize(pixels.width, pixels.height);
    // A fresh pixmap holds garbage: all of it must come from this image.
    area = {0, 0, pixels.width, pixels.height};
  }
  if (area.width() <= 0 || area.height() <= 0) return;
  // Setting up a segment costs more than it saves on one frame: the first present after a
  // sleep goes in plain requests, and a second one before the next sleep attaches memory.
  // A server on another machine cannot see our memory; from then on every surface of the
  // connection uses plain requests.
  if (segment_ == XCB_NONE && presented_since_idle_ && transport_->shared_memory() &&
      !attach_shared_memory(size_t(width_) * size_t(height_) * 4))
    transport_->give_up_shared_memory();
  presented_since_idle_ = true;
  if (segment_ != XCB_NONE)
    upload_shared(pixels, area);
  else
    upload_requests(pixels, area);
  xcb_copy_area(transport_->connection, pixmap_, window_, transport_->gc, int16_t(area.left), int16_t(area.top),
                int16_t(area.left), int16_t(area.top), uint16_t(area.width()), uint16_t(area.height()));
  xcb_flush(transport_->connection);
}

bool X11Backing::read_back(uint32_t* to, int32_t width, int32_t height, int32_t stride) {
  if (!holds(width, height) || stride < width * 4) return false;
  xcb_connection_t* c = transport_->connection;
  XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_, 0, 0, uint16_t(width), uint16_t(height), ~0u), nullptr));
  // Pixels of 32 bits with no padding are all this backing ever uploads.
  if (!reply || int64_t(xcb_get_image_data_length(reply.get())) != int64_t(width) * height * 4) return false;
  const auto* from = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply.get()));
  // Below 32 bits of depth the server keeps no alpha; a window's pixels are opaque.
  const uint32_t alpha = transport_->depth < 32 ? 0xFF000000u : 0;
  for (int32_t y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(to) + size_t(y) * size_t(stride));
    for (int32_t x = 0; x < width; ++x) row[x] = from[size_t(y) * size_t(width) + size_t(x)] | alpha;
  }
  return true;
}

void X11Backing::release_idle_memory() {
  presented_since_idle_ = false;
  release_shared_memory();
  band_ = std::vector<uint32_t>();
}

void X11Backing::redraw(const ScreenRect& area) {
  if (pixmap_ == XCB_NONE) return;
  ScreenRect r = clamp_to_image(area, width_, height_);
  if (r.width() <= 0 || r.height() <= 0) return;
  xcb_copy_area(transport_->connection, pixmap_, window_, transport_->gc, int16_t(r.left), int16_t(r.top),
                int16_t(r.left), int16_t(r.top), uint16_t(r.width()), uint16_t(r.height()));
}

}  // namespace win32
