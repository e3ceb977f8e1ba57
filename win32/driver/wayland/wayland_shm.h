// Frames in shared memory (wl_shm): each buffer is a memfd the compositor maps, holding
// 32-bit XRGB pixels in cairo's layout, so a frame is copied without converting. A surface
// keeps a few buffers and draws into one the compositor has released.
// Their release events go to a queue of their own, which the driver may drain at any time
// without delivering input outside its event wait.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace win32 {

class ShmBuffer {
 public:
  // Null, with a line on stderr, when the memory cannot be had.
  static std::unique_ptr<ShmBuffer> create(wl_shm* shm, wl_event_queue* queue, int32_t width, int32_t height);
  ~ShmBuffer();
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  wl_buffer* buffer() const { return buffer_; }
  uint32_t* pixels() const { return pixels_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t stride() const { return width_ * 4; }
  // Attached and not yet released: the compositor may be reading it.
  bool busy() const { return busy_; }
  void set_busy() { busy_ = true; }

 private:
  ShmBuffer(uint32_t* pixels, size_t bytes, int32_t width, int32_t height, wl_buffer* buffer);
  static void on_release(void* data, wl_buffer* buffer);

  uint32_t* pixels_;
  size_t bytes_;
  int32_t width_;
  int32_t height_;
  wl_buffer* buffer_;
  bool busy_ = false;
};

class ShmBufferSet {
 public:
  ShmBufferSet(wl_display* display, wl_shm* shm, wl_event_queue* queue) : display_(display), shm_(shm), queue_(queue) {}

  // A buffer of this size the compositor is not reading and that is not `keep` (whose
  // pixels the caller still needs), or null when no memory can be had.
  ShmBuffer* acquire(int32_t width, int32_t height, const ShmBuffer* keep);
  void clear() { buffers_.clear(); }

 private:
  ShmBuffer* find_free(int32_t width, int32_t height, const ShmBuffer* keep);

  wl_display* display_;
  wl_shm* shm_;
  wl_event_queue* queue_;
  std::vector<std::unique_ptr<ShmBuffer>> buffers_;
};

}  // namespace win32
