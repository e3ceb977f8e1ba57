/*
 * Chooses the icons a window shows and hands their images to the driver. Setting an icon stores
 * its handle in the window and presents again only if the handle changed; presenting falls back
 * from the window's icons to its class's and then to the stock one.
 */
#include "user/window_icon.h"

#include <initializer_list>
#include <vector>

#include "user/layer_driver.h"
#include "user/stock_icons.h"
#include "user/user_state.h"

namespace win32 {
namespace {

constexpr int small_icon_size = 16;
constexpr int large_icon_sizes[] = {32, 48};

// Passes over null and whatever else is_icon refuses, so the order of the choices is their
// priority.
HICON first_icon(std::initializer_list<HICON> choices) {
  for (HICON icon : choices)
    if (is_icon(icon)) return icon;
  return LoadIconW(nullptr, IDI_APPLICATION);
}

}  // namespace

void present_window_icon(HWND hwnd) {
  Window* w = peek_window(hwnd);
  Driver* driver = layer_driver();
  if (!w || !w->surface || !driver) return;
  HICON large = first_icon({w->icon_big, w->cls ? w->cls->icon : nullptr});
  // A window given only a large icon shows it small too, as the platform shrinks it.
  HICON small = first_icon({w->icon_small, w->cls ? w->cls->icon_small : nullptr, w->icon_big,
                            w->cls ? w->cls->icon : nullptr});
  std::vector<IconImage> images;
  // A size for which no image can be had is left out, and the others are still sent.
  if (auto image = icon_image(small, small_icon_size)) images.push_back(std::move(*image));
  for (int size : large_icon_sizes)
    if (auto image = icon_image(large, size)) images.push_back(std::move(*image));
  driver->set_icon(w->surface, images);
}

LRESULT set_window_icon(HWND hwnd, WPARAM which, HICON icon) {
  Window* w = peek_window(hwnd);
  if (!w || (which != ICON_BIG && which != ICON_SMALL)) return 0;
  HICON& slot = which == ICON_BIG ? w->icon_big : w->icon_small;
  HICON previous = slot;
  // Stored before presenting, because present_window_icon reads the icon from the window.
  slot = icon;
  if (previous != icon) present_window_icon(hwnd);
  return reinterpret_cast<LRESULT>(previous);
}

// Answers only what was set on the window itself, so 0 can come back while a class or stock icon
// is showing.
LRESULT window_icon(HWND hwnd, WPARAM which) {
  Window* w = peek_window(hwnd);
  if (!w) return 0;
  switch (which) {
    case ICON_BIG: return reinterpret_cast<LRESULT>(w->icon_big);
    case ICON_SMALL: return reinterpret_cast<LRESULT>(w->icon_small);
    // The small icon the window shows when it was given only a large one.
    case ICON_SMALL2: return reinterpret_cast<LRESULT>(w->icon_small ? w->icon_small : w->icon_big);
    default: return 0;
  }
}

}  // namespace win32
