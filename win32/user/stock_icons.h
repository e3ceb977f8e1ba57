// The stock icons and cursors: shared objects that exist once per process and are never
// destroyed. The application icon is drawn by the layer at whatever size is asked for.
#pragma once

#include <windows.h>

#include <optional>

#include "driver/driver.h"

namespace win32 {

constexpr int min_icon_image_size = 16;
constexpr int max_icon_image_size = 64;

// The image of an icon at `size` pixels square (16 to 64), or nothing for a bad handle or
// size.
std::optional<IconImage> icon_image(HICON icon, int size);
bool is_icon(HICON icon);

}  // namespace win32
