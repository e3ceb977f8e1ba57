/*
 * Maps a flat list of menu items to dbusmenu ids and back: an item's id is its index plus one, and
 * 0 is the root. Nothing is kept between calls, so an id has meaning only with the list it is
 * looked up in.
 */
#include "driver/sni/dbus_menu_layout.h"

#include "core/utf.h"

namespace win32 {

// For example, "&Save_as\tCtrl+S" becomes "_Save__as".
std::string dbus_menu_label(std::u16string_view text) {
  std::u16string label;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\t') break;
    if (c == u'&') {
      // A lone "&" at the end marks no letter and is dropped.
      if (i + 1 == text.size()) break;
      if (text[i + 1] == u'&') {
        label += u'&';
        ++i;
      } else {
        label += u'_';
      }
      continue;
    }
    if (c == u'_') label += u'_';
    label += c;
  }
  return utf8_of(label);
}

std::vector<DbusMenuProperty> dbus_menu_properties(const std::vector<TrayMenuItem>& items, int32_t id) {
  if (id == 0) return {{"children-display", std::string("submenu")}};
  if (id < 0 || size_t(id) > items.size()) return {};
  const TrayMenuItem& item = items[size_t(id) - 1];
  if (item.separator) return {{"type", std::string("separator")}};
  std::vector<DbusMenuProperty> out{{"label", dbus_menu_label(item.text)}};
  if (!item.enabled) out.push_back({"enabled", false});
  if (item.checked) {
    out.push_back({"toggle-type", std::string("checkmark")});
    out.push_back({"toggle-state", int32_t(1)});
  }
  return out;
}

std::vector<int32_t> dbus_menu_children(const std::vector<TrayMenuItem>& items) {
  std::vector<int32_t> ids;
  for (size_t i = 0; i < items.size(); ++i) ids.push_back(int32_t(i + 1));
  return ids;
}

int dbus_menu_choice(const std::vector<TrayMenuItem>& items, int32_t id) {
  // Rejecting 0 and below first keeps the cast to size_t from wrapping. With three items, id 3
  // passes and gives index 2, while id 4 gives -1.
  if (id <= 0 || size_t(id) > items.size()) return -1;
  const TrayMenuItem& item = items[size_t(id) - 1];
  return item.separator || !item.enabled ? -1 : id - 1;
}

}  // namespace win32
