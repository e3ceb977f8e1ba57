// The driver as the window manager uses it: the process's driver with the layer's input
// sink attached.
#pragma once

#include "driver/driver.h"

namespace win32 {

// Opens the driver on first use; null when there is no display.
Driver* layer_driver();
// The open driver, or null, without opening one.
Driver* peek_layer_driver();
// The sink that turns raw driver input into messages.
InputSink& layer_input_sink();
// Forgets the buttons held and the last press (a new session).
void reset_input_router();

}  // namespace win32
