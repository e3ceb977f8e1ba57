#include "gdi/idle_memory.h"

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace win32::gdi {

void release_idle_memory(bool freed_more) {
  if (!release_pooled_images() && !freed_more) return;
#if defined(__GLIBC__)
  // A window-sized image freed after the first one no longer gets its own mapping (glibc
  // raises its mapping threshold past it), so its pages stay with the process until they
  // are trimmed.
  malloc_trim(0);
#endif
}

}  // namespace win32::gdi
