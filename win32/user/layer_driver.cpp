/*
 * Hands out the process's driver with the layer's input sink installed, setting it once per driver
 * generation so that a later driver gets it too.
 */
#include "user/layer_driver.h"

#include "driver/display_driver_slot.h"

namespace win32 {
namespace {

uint64_t attached_generation = 0;

Driver* attach(Driver* driver) {
  if (driver && attached_generation != display_driver_generation()) {
    driver->set_input_sink(&layer_input_sink());
    attached_generation = display_driver_generation();
  }
  return driver;
}

}  // namespace

Driver* layer_driver() { return attach(display_driver()); }

Driver* peek_layer_driver() { return attach(opened_display_driver()); }

}  // namespace win32
