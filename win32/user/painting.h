// Update regions, the WM_PAINT that the queue generates for them, and the presenting of
// each top-level window's backing image once its tree of windows has painted.
#pragma once

#include <windows.h>

#include "user/user_state.h"

namespace win32 {

// Adds a rectangle (client coordinates; null for the whole client area) to a window's
// update region, and to its children's when the window does not clip them.
void invalidate_window(HWND hwnd, const RECT* rect, bool erase);
// The first window, parents before children, with a non-empty update region that can be
// seen and matches the filter (null: any; -1: none).
HWND window_needing_paint(HWND filter);
// Presents what every tree has painted and not yet shown.
void present_all_pending();
// Presents the root's unpresented area if nothing in its tree still waits for WM_PAINT.
void present_if_settled(HWND root);

// Intersection and union helpers shared by the window code.
bool rect_empty(const RECT& r);
RECT rect_intersect(const RECT& a, const RECT& b);
RECT rect_union(const RECT& a, const RECT& b);
RECT client_bounds(const Window& w);  // {0, 0, width, height}

}  // namespace win32
