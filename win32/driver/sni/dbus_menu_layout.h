// A tray menu as com.canonical.dbusmenu describes it: the root (id 0) and one entry per
// item, numbered from 1 in order, each with the properties that differ from the defaults.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "driver/driver.h"

namespace win32 {

using DbusMenuValue = std::variant<std::string, bool, int32_t>;

struct DbusMenuProperty {
  std::string name;
  DbusMenuValue value;
  bool operator==(const DbusMenuProperty&) const = default;
};

// The label for a platform menu text: "&x" marks the mnemonic, which dbusmenu writes "_x";
// "&&" is a plain ampersand; a plain underscore is doubled; what follows a tab (the
// platform's column of shortcut text) is left out.
std::string dbus_menu_label(std::u16string_view text);

// The properties of the item with this id (0 is the root); empty for an id no item has.
std::vector<DbusMenuProperty> dbus_menu_properties(const std::vector<TrayMenuItem>& items, int32_t id);

// The ids of the root's children.
std::vector<int32_t> dbus_menu_children(const std::vector<TrayMenuItem>& items);

// The item index for an id a host sent, or -1 when the id names no item that can be chosen
// (the root, a separator, a disabled item, nothing).
int dbus_menu_choice(const std::vector<TrayMenuItem>& items, int32_t id);

}  // namespace win32
