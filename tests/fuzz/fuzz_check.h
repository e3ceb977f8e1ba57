// How the fuzzer reports a broken invariant: a message on stderr and an abort, which
// libFuzzer records as a crash together with the input that caused it.
#pragma once

namespace fuzz {

[[noreturn]] void fail(const char* what, const char* file, int line);

}  // namespace fuzz

#define FUZZ_CHECK(condition, what)                              \
  do {                                                           \
    if (!(condition)) ::fuzz::fail((what), __FILE__, __LINE__);  \
  } while (false)
