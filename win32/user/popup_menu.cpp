/*
 * Keeps popup menus in a handle table and implements the calls that create, fill and destroy them.
 * AppendMenuW and DestroyMenu look the handle up through find_menu, so an unknown one fails with
 * ERROR_INVALID_MENU_HANDLE.
 */
#include "user/popup_menu.h"

#include <cstdio>

namespace win32 {

HandleTable<Menu>& menu_table() {
  static HandleTable<Menu> table(ObjectKind::menu);
  return table;
}

Menu* find_menu(HMENU menu) {
  Menu* m = menu_table().get(handle_value(menu));
  if (!m) SetLastError(ERROR_INVALID_MENU_HANDLE);
  return m;
}

void destroy_all_menus() {
  // The handles are collected first because take() removes entries, which must not happen while
  // for_each walks the table.
  std::vector<uint64_t> values;
  menu_table().for_each([&](uint64_t value, Menu&) { values.push_back(value); });
  for (uint64_t v : values) menu_table().take(v);
}

}  // namespace win32

using namespace win32;

HMENU WINAPI CreatePopupMenu(void) { return make_handle<HMENU>(menu_table().insert(std::make_unique<Menu>())); }

BOOL WINAPI AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  Menu* menu = find_menu(hMenu);
  if (!menu) return FALSE;
  constexpr UINT supported = MF_STRING | MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED;
  // One unsupported flag refuses the whole call before an item is made, so the menu stays
  // unchanged.
  if (uFlags & ~supported) {
    std::fprintf(stderr, "vistrel: AppendMenuW: only text items and separators are supported (flags 0x%X)\n", uFlags);
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  MenuItem item;
  item.flags = uFlags;
  // A separator has neither an id nor a text, whatever the call passed.
  if (!(uFlags & MF_SEPARATOR)) {
    item.id = uIDNewItem;
    // A null text leaves the item with an empty string.
    if (lpNewItem) item.text = lpNewItem;
  }
  menu->items.push_back(std::move(item));
  return TRUE;
}

BOOL WINAPI DestroyMenu(HMENU hMenu) {
  if (!find_menu(hMenu)) return FALSE;
  menu_table().take(handle_value(hMenu));
  return TRUE;
}
