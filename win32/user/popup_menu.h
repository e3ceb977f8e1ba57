// Popup menus: the objects CreatePopupMenu makes and AppendMenuW fills.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "core/handle_table.h"

namespace win32 {

struct MenuItem {
  UINT flags = 0;
  UINT_PTR id = 0;
  std::u16string text;
  bool separator() const { return (flags & MF_SEPARATOR) != 0; }
  bool grayed() const { return (flags & (MF_GRAYED | MF_DISABLED)) != 0; }
  bool checked() const { return (flags & MF_CHECKED) != 0; }
};

struct Menu {
  std::vector<MenuItem> items;
};

HandleTable<Menu>& menu_table();
Menu* find_menu(HMENU menu);  // sets ERROR_INVALID_MENU_HANDLE when null
void destroy_all_menus();

}  // namespace win32
