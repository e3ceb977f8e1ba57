// The backing image of each top-level window (Window::image and Window::pixels), which
// window DCs draw into.
#pragma once

#include <cairo.h>
#include <windows.h>

#include "gdi/window_dc.h"
#include "user/user_state.h"

namespace win32 {

// Makes sure a top-level window's backing image has its client area's size, keeping what
// was drawn where it still fits.
void fit_backing_image(Window& root);
// Puts a top-level window's pixels into its image when they are elsewhere (see
// Window::pixels and park_image in window_images.cpp).
void unpark(Window& root);
// Before the loop sleeps: a top-level window whose every pixel the driver holds as last
// presented outside this process, and whose image nothing else holds, gives that image back; a fresh one is
// made when the window is drawn into next, and its pixels are fetched only if anything
// needs them. Answers whether any image was given back.
bool park_idle_windows();
// Lets GDI lend, exchange and take back the window's image through a DC with this target.
void lend_image_through(gdi::WindowTarget& target);
// A window DC keeps the image it draws into alive until it is released, so that a window
// resized or destroyed meanwhile never leaves the DC drawing into freed memory.
void hold_dc_image(HDC dc, cairo_surface_t* image);
void drop_dc_image(HDC dc);

}  // namespace win32
