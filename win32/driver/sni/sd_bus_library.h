// libsystemd's bus functions, loaded when first asked for. The library and the half dozen it
// pulls in weigh about a megabyte in every process that maps them, and only a session with
// a D-Bus user bus can use them, so a program started without one never loads them.
#pragma once

#include <systemd/sd-bus.h>

namespace win32 {

#define W32_SD_BUS_FUNCTIONS(X)                                                                              \
  X(add_match) X(add_object_vtable) X(call) X(call_async) X(call_method_async) X(emit_signal) X(error_free) \
  X(error_set) X(flush) X(flush_close_unref) X(get_current_message) X(get_fd) X(get_timeout)               \
  X(get_unique_name) X(match_signal) X(message_append) X(message_append_array) X(message_close_container)  \
  X(message_enter_container) X(message_exit_container) X(message_get_destination) X(message_get_error)     \
  X(message_is_method_error) X(message_new_method_call) X(message_new_method_return)                       \
  X(message_open_container) X(message_read) X(message_ref) X(message_set_auto_start) X(message_skip)       \
  X(message_unref) X(open_user) X(process) X(release_name) X(reply_method_return) X(request_name) X(send)   \
  X(slot_unref)

struct SdBusLibrary {
#define W32_SD_BUS_POINTER(name) decltype(&::sd_bus_##name) name = nullptr;
  W32_SD_BUS_FUNCTIONS(W32_SD_BUS_POINTER)
#undef W32_SD_BUS_POINTER
  // What an object's vtable must point at to say which layout it has.
  const unsigned* vtable_format = nullptr;
};

// Whether sd_bus_open_user has a bus to connect to: an address in the environment or the
// user's runtime directory's socket.
bool user_bus_may_exist();

// The loaded library, or null (with a line on stderr) when it cannot be loaded whole.
const SdBusLibrary* sd_bus_library();

// Fills a vtable's first entry, which names the loaded library's vtable layout: the layout is
// known only once the library is loaded, so the entry is written before the vtable is added.
void start_vtable(sd_bus_vtable& first);

}  // namespace win32
