// The layer's names for the keysyms it gives meaning to, the same for every driver whose
// keyboard goes through xkbcommon.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include "driver/driver.h"

namespace win32 {

// Key::other for the keys the layer gives no meaning to.
Key key_for_keysym(xkb_keysym_t keysym);

}  // namespace win32
