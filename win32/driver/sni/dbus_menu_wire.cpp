// Implements the dbusmenu messages' bodies with sd-bus.
#if W32_HAVE_SDBUS

#include "driver/sni/dbus_menu_wire.h"

#include "driver/sni/dbus_menu_layout.h"
#include "driver/sni/sd_bus_library.h"

namespace win32 {
namespace {

const SdBusLibrary& bus_api() { return *sd_bus_library(); }

bool wanted(const std::vector<std::string>& names, const std::string& name) {
  if (names.empty()) return true;
  for (const std::string& n : names)
    if (n == name) return true;
  return false;
}

}  // namespace

// Leaves the read position just past the array, so a caller can go on with the next argument. On
// an error, names may already hold part of the list.
int read_names(sd_bus_message* m, std::vector<std::string>& names) {
  int r = bus_api().message_enter_container(m, 'a', "s");
  while (r > 0) {
    const char* name = nullptr;
    // A read gives 0 at the end of the array, which ends the loop without being an error. The
    // string belongs to the message, so it is copied into names.
    r = bus_api().message_read(m, "s", &name);
    if (r > 0) names.emplace_back(name);
  }
  if (r < 0) return r;
  return bus_api().message_exit_container(m);
}

int append_value(sd_bus_message* reply, const DbusMenuValue& value) {
  int r = 0;
  if (const std::string* s = std::get_if<std::string>(&value)) {
    r = bus_api().message_open_container(reply, 'v', "s");
    if (r >= 0) r = bus_api().message_append(reply, "s", s->c_str());
  } else if (const bool* b = std::get_if<bool>(&value)) {
    r = bus_api().message_open_container(reply, 'v', "b");
    // sd-bus reads a "b" from the variable arguments as an int, hence the cast.
    if (r >= 0) r = bus_api().message_append(reply, "b", int(*b));
  } else {
    r = bus_api().message_open_container(reply, 'v', "i");
    if (r >= 0) r = bus_api().message_append(reply, "i", std::get<int32_t>(value));
  }
  if (r >= 0) r = bus_api().message_close_container(reply);
  return r;
}

int append_properties(sd_bus_message* reply, const std::vector<TrayMenuItem>& items, int32_t id,
                      const std::vector<std::string>& names) {
  // The array is opened and closed even when no property is written, so an unknown id or a filter
  // that matches nothing gives a valid empty dictionary.
  int r = bus_api().message_open_container(reply, 'a', "{sv}");
  for (const DbusMenuProperty& p : dbus_menu_properties(items, id)) {
    if (r < 0) break;
    if (!wanted(names, p.name)) continue;
    r = bus_api().message_open_container(reply, 'e', "sv");
    if (r >= 0) r = bus_api().message_append(reply, "s", p.name.c_str());
    if (r >= 0) r = append_value(reply, p.value);
    if (r >= 0) r = bus_api().message_close_container(reply);
  }
  if (r >= 0) r = bus_api().message_close_container(reply);
  return r;
}

// The first failure stops all later appends and is returned, which leaves the reply half built and
// not fit to send.
int append_entry(sd_bus_message* reply, const std::vector<TrayMenuItem>& items, int32_t id, int32_t depth,
                 const std::vector<std::string>& names) {
  int r = bus_api().message_open_container(reply, 'r', "ia{sv}av");
  if (r >= 0) r = bus_api().message_append(reply, "i", id);
  if (r >= 0) r = append_properties(reply, items, id, names);
  // The signature demands the children array for each entry, so a plain item gets an empty one.
  if (r >= 0) r = bus_api().message_open_container(reply, 'a', "v");
  // Only the root has children, so the recursion ends one level down whatever the depth. Depth 0
  // gives the root alone; depth 1 calls the children with 0; -1 calls them with -2, which changes
  // nothing for them.
  if (id == 0 && depth != 0)
    for (int32_t child : dbus_menu_children(items)) {
      // A D-Bus signature cannot refer to itself, so each child travels inside a variant.
      if (r >= 0) r = bus_api().message_open_container(reply, 'v', "(ia{sv}av)");
      if (r >= 0) r = append_entry(reply, items, child, depth - 1, names);
      if (r >= 0) r = bus_api().message_close_container(reply);
    }
  if (r >= 0) r = bus_api().message_close_container(reply);
  if (r >= 0) r = bus_api().message_close_container(reply);
  return r;
}

}  // namespace win32

#endif
