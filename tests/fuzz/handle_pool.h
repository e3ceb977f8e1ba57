// Handle values a session has seen: those of objects known to be destroyed (stale) and a
// few known to be alive, from which forged values are made. A stale value must stay
// refused for the rest of the session, and no new object may ever be handed one.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "byte_reader.h"

namespace fuzz {

template <typename H>
uint64_t bits_of(H handle) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
}

enum class HandleKind : uint8_t { window, menu, gdi_object, dc };

class HandlePool {
 public:
  void retire(HandleKind kind, uint64_t value);
  void note_live(uint64_t value);
  bool is_stale(uint64_t value) const { return stale_.count(value) != 0; }

  // A stale value of that kind, or 0 when none is known yet.
  uint64_t stale_of(HandleKind kind, ByteReader& in) const;
  // A value that may or may not name a live object (the caller finds out): a known value
  // with some bits flipped (a neighbouring slot, generation or kind), or raw input bits.
  uint64_t forge(ByteReader& in) const;

  // Forgets everything, for a fresh layer whose values start over.
  void clear();

 private:
  std::set<uint64_t> stale_;
  std::vector<uint64_t> stale_by_kind_[4];
  std::vector<uint64_t> live_;
};

}  // namespace fuzz
