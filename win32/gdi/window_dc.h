// How user32 hands its windows' pixels to GDI. A top-level window owns a backing image of
// its client area; a child window draws into its top-level ancestor's image at an offset.
// A window DC is a DC whose target is such an image, with an origin and a clip.
#pragma once

#include <cairo.h>
#include <windows.h>

namespace win32::gdi {

struct WindowTarget {
  cairo_surface_t* surface = nullptr;  // not owned; outlives the DC
  int origin_x = 0;                    // the window's client (0, 0) inside the surface
  int origin_y = 0;
  RECT clip{};                         // in the window's client coordinates
  // Makes `replacement` the window's image in place of `surface`, when this DC is the only
  // one drawing into it; answers the image given up, with the window's reference to it
  // passed to the caller, or null when the window keeps its image.
  cairo_surface_t* (*exchange)(HDC dc, cairo_surface_t* replacement) = nullptr;
  // Hands the window's image to the caller, the window's reference passed with it, and
  // puts `spare` in its place, when the window's pixels can be had without the image (the
  // display's last present holds them, or the window has not drawn yet); null when the
  // window keeps its image. Only for a DC that has not touched the image.
  cairo_surface_t* (*park)(HDC dc, cairo_surface_t* spare) = nullptr;
  // Puts the window's pixels back into `image` if they were parked elsewhere.
  void (*unpark)(cairo_surface_t* image) = nullptr;
  // Something has drawn on or read the image through this DC.
  mutable bool touched = false;
};

// A DC for a window or for the whole screen (hwnd null, target.surface null: a DC that
// reports the screen's metrics and draws nowhere). Counted as a live DC until released.
HDC create_window_dc(HWND hwnd, const WindowTarget& target);
// The window a window DC was made for, or null (not a window DC, or a stale handle).
HWND window_of_dc(HDC dc, bool* is_window_dc = nullptr);
// Releases a DC made by create_window_dc: puts back the stock objects and frees it.
BOOL release_window_dc(HDC dc);

// The cairo context of a DC, for the layer's own drawing of controls and menus; null for a
// bad handle or a DC that draws nowhere. Coordinates are the DC's logical coordinates and
// the context is already clipped to the DC's clip.
cairo_t* cairo_of(HDC dc);

}  // namespace win32::gdi
