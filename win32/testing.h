// The layer's testing interface: live-object counts, the GDI call trace, pixel read-back,
// and input injection on the headless driver. For tests and tools only; programs written
// against the platform's API never include it.
#pragma once

#include "testing/gdi_testing.h"
#include "testing/user_testing.h"
