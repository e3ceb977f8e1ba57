/*
 * Ties the X11Tray interface to TrayController, so callers of create need only the interface's
 * header.
 */
#include "driver/x11/tray_controller.h"
#include "driver/x11/x11_tray.h"

namespace win32 {

std::unique_ptr<X11Tray> X11Tray::create(xcb_connection_t* connection, xcb_screen_t* screen, int screen_number,
                                         InputSink** sink) {
  return std::make_unique<TrayController>(connection, screen, screen_number, sink);
}

}  // namespace win32
