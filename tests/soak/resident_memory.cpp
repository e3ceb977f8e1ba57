#include "resident_memory.h"

#include <unistd.h>

#include <fstream>

namespace soak {

size_t resident_kilobytes() {
  // The second field of statm is the resident set in pages.
  std::ifstream statm("/proc/self/statm");
  size_t total_pages = 0;
  size_t resident_pages = 0;
  if (!(statm >> total_pages >> resident_pages)) return 0;
  const long page = sysconf(_SC_PAGESIZE);
  return resident_pages * static_cast<size_t>(page > 0 ? page : 4096) / 1024;
}

}  // namespace soak
