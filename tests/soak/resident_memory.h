// The process's resident set size, read from the kernel's account of it.
#pragma once

#include <cstddef>

namespace soak {

// Kilobytes resident now, or 0 where the system does not say.
size_t resident_kilobytes();

}  // namespace soak
