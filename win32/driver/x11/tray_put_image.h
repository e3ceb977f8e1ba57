// Copies cairo pixels into a tray window (the icon or its tooltip) with PutImage.
#pragma once

#include <xcb/xcb.h>

#include "driver/sni/tray_icon_render.h"

namespace win32 {

// Uploads `pixels` to (0, 0) of `window`, whose depth is 24 or 32 with 32 bits per pixel,
// the layout of every TrueColor visual a tray offers. Requests are split by rows to stay
// under the server's request size, and words are swapped for a server of the other byte
// order. Answers false, having drawn nothing, for a depth it cannot serve.
bool tray_put_image(xcb_connection_t* connection, xcb_window_t window, xcb_gcontext_t gc, uint8_t depth,
                    const TrayPixels& pixels);

}  // namespace win32
