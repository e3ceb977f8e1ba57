// The bodies of com.canonical.dbusmenu messages: property names read from a call, and
// items, their properties and the layout tree appended to a reply.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/sni/dbus_menu_layout.h"

struct sd_bus_message;

namespace win32 {

// Reads an "as" of property names; an empty list asks for all of them.
int read_names(sd_bus_message* m, std::vector<std::string>& names);
// Appends one property's value as a variant.
int append_value(sd_bus_message* reply, const DbusMenuValue& value);
// Appends the wanted properties of the item with this id as "a{sv}".
int append_properties(sd_bus_message* reply, const std::vector<TrayMenuItem>& items, int32_t id,
                      const std::vector<std::string>& names);
// Appends the entry with this id as "(ia{sv}av)", its children `depth` levels down (-1:
// all of them).
int append_entry(sd_bus_message* reply, const std::vector<TrayMenuItem>& items, int32_t id, int32_t depth,
                 const std::vector<std::string>& names);

}  // namespace win32
