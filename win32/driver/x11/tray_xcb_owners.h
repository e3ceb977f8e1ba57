// Owners for what the tray code receives from xcb and creates on the server, so that every
// reply, window and colormap is released on every path, the early returns included.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace win32 {

struct XcbFree {
  void operator()(void* p) const { std::free(p); }
};
// xcb hands replies and events over as malloc'ed blocks.
template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

// A window, colormap or graphics context of this client, destroyed with the owner. The id stays valid only
// while the owner lives; moving hands the resource over.
class XcbResource {
 public:
  enum class Kind { window, colormap, gc };
  XcbResource() = default;
  XcbResource(xcb_connection_t* connection, Kind kind, uint32_t id) : connection_(connection), kind_(kind), id_(id) {}
  XcbResource(XcbResource&& other) noexcept { *this = std::move(other); }
  XcbResource& operator=(XcbResource&& other) noexcept {
    if (this != &other) {
      reset();
      connection_ = std::exchange(other.connection_, nullptr);
      kind_ = other.kind_;
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  XcbResource(const XcbResource&) = delete;
  XcbResource& operator=(const XcbResource&) = delete;
  ~XcbResource() { reset(); }

  uint32_t id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  void reset() {
    if (connection_ && id_) {
      switch (kind_) {
        case Kind::window: xcb_destroy_window(connection_, id_); break;
        case Kind::colormap: xcb_free_colormap(connection_, id_); break;
        case Kind::gc: xcb_free_gc(connection_, id_); break;
      }
    }
    connection_ = nullptr;
    id_ = 0;
  }

 private:
  xcb_connection_t* connection_ = nullptr;
  Kind kind_ = Kind::window;
  uint32_t id_ = 0;
};

}  // namespace win32
