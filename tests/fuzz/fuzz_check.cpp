/*
 * Prints the broken invariant and its place, flushes stderr, then aborts without returning.
 */
#include "fuzz_check.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "fuzz invariant broken at %s:%d: %s\n", file, line, what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzz
