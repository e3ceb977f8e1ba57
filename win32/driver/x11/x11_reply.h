// Owners for what xcb hands back: replies and errors are malloc'd and must be freed, and
// the connection must be closed on every path out of the driver.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace win32 {

struct XcbFree {
  void operator()(void* p) const { std::free(p); }
};

template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

struct XcbDisconnect {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

using XcbConnection = std::unique_ptr<xcb_connection_t, XcbDisconnect>;

}  // namespace win32
