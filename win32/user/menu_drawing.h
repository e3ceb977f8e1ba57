// How a popup menu looks: its items' places at a DPI and the picture of the whole menu,
// in a light theme with a highlighted item under the pointer.
#pragma once

#include <cairo.h>
#include <windows.h>

#include <vector>

#include "user/popup_menu.h"

namespace win32 {

struct MenuLayout {
  int width = 0;
  int height = 0;
  std::vector<RECT> items;  // menu-local rectangles, one per item
};

MenuLayout layout_menu(const std::vector<MenuItem>& items, int dpi);
void draw_menu(cairo_t* cr, const std::vector<MenuItem>& items, const MenuLayout& layout, int hot, int dpi);

}  // namespace win32
