// What the testing interface's two halves share: the headless driver in use and the
// mapping between its surfaces and the layer's windows.
#pragma once

#include "driver/display_driver_slot.h"
#include "driver/headless/headless_driver.h"
#include "user/layer_driver.h"
#include "user/user_state.h"

namespace win32::testing {

inline HeadlessDriver* headless() {
  HeadlessDriver* d = dynamic_cast<HeadlessDriver*>(opened_display_driver());
  if (d) peek_layer_driver();  // attaches the input sink
  return d;
}

inline SurfaceId surface_id_of(HWND hwnd) {
  Window* w = peek_window(root_of(hwnd));
  return w ? w->surface : 0;
}

inline HWND hwnd_of_surface(SurfaceId id) {
  if (!id) return nullptr;
  for (HWND top : user_state().top_levels)
    if (Window* w = peek_window(top); w && w->surface == id) return top;
  return nullptr;
}

inline RECT to_rect(const ScreenRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

}  // namespace win32::testing
