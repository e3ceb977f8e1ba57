#include "driver/wayland/wayland_shm.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace win32 {
namespace {

// Two buffers are one on the screen and one being drawn; the third covers a compositor
// that holds on to the previous frame until the next one is shown.
constexpr size_t usual_buffers = 3;


}  // namespace

std::unique_ptr<ShmBuffer> ShmBuffer::create(wl_shm* shm, wl_event_queue* queue, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
  size_t bytes = size_t(width) * size_t(height) * 4;
  int fd = memfd_create("vistrel-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0 || ftruncate(fd, off_t(bytes)) != 0) {
    std::fprintf(stderr, "vistrel: cannot make shared memory for a %dx%d frame (%s)\n", width, height,
                 std::strerror(errno));
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  // The compositor may rely on the size staying put.
  fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    std::fprintf(stderr, "vistrel: cannot map shared memory for a %dx%d frame (%s)\n", width, height,
                 std::strerror(errno));
    ::close(fd);
    return nullptr;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(bytes));
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  ::close(fd);
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(buffer), queue);
  std::unique_ptr<ShmBuffer> b(new ShmBuffer(static_cast<uint32_t*>(memory), bytes, width, height, buffer));
  static const wl_buffer_listener listener = {on_release};
  wl_buffer_add_listener(buffer, &listener, b.get());
  return b;
}

ShmBuffer::ShmBuffer(uint32_t* pixels, size_t bytes, int32_t width, int32_t height, wl_buffer* buffer)
    : pixels_(pixels), bytes_(bytes), width_(width), height_(height), buffer_(buffer) {}

ShmBuffer::~ShmBuffer() {
  wl_buffer_destroy(buffer_);
  munmap(pixels_, bytes_);
}

void ShmBuffer::on_release(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy_ = false; }

ShmBuffer* ShmBufferSet::find_free(int32_t width, int32_t height, const ShmBuffer* keep) {
  for (auto& b : buffers_)
    if (!b->busy() && b.get() != keep && b->width() == width && b->height() == height) return b.get();
  return nullptr;
}

ShmBuffer* ShmBufferSet::acquire(int32_t width, int32_t height, const ShmBuffer* keep) {
  wl_display_dispatch_queue_pending(display_, queue_);
  if (ShmBuffer* b = find_free(width, height, keep)) return b;
  // Buffers of another size will not be drawn into again once the compositor lets go.
  std::erase_if(buffers_, [&](const std::unique_ptr<ShmBuffer>& b) {
    return !b->busy() && b.get() != keep && (b->width() != width || b->height() != height);
  });
  if (buffers_.size() >= usual_buffers) {
    // All in use: a round trip lets the compositor say which ones it has finished with.
    wl_display_roundtrip_queue(display_, queue_);
    if (ShmBuffer* b = find_free(width, height, keep)) return b;
  }
  std::unique_ptr<ShmBuffer> b = ShmBuffer::create(shm_, queue_, width, height);
  if (!b) return nullptr;
  buffers_.push_back(std::move(b));
  return buffers_.back().get();
}

}  // namespace win32
