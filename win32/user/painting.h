// Update regions, the WM_PAINT that the queue generates for them, and the backing image of
// each top-level window, presented through the driver once a tree of windows has painted.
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
// Makes sure a top-level window's backing image has its client area's size, keeping what
// was drawn where it still fits.
void fit_backing_image(Window& root);
// Puts a top-level window's pixels into its image when they are elsewhere (see
// Window::pixels and park_image in painting.cpp).
void unpark(Window& root);
// Before the loop sleeps: a top-level window whose every pixel the driver holds as last
// presented outside this process, and whose image nothing else holds, gives that image back; a fresh one is
// made when the window is drawn into next, and its pixels are fetched only if anything
// needs them. Answers whether any image was given back.
bool park_idle_windows();
// Presents the root's unpresented area if nothing in its tree still waits for WM_PAINT.
void present_if_settled(HWND root);

// Intersection and union helpers shared by the window code.
bool rect_empty(const RECT& r);
RECT rect_intersect(const RECT& a, const RECT& b);
RECT rect_union(const RECT& a, const RECT& b);
RECT client_bounds(const Window& w);  // {0, 0, width, height}

}  // namespace win32
