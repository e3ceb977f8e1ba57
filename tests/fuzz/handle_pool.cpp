#include "handle_pool.h"

#include <algorithm>

namespace fuzz {
namespace {

// The lists to draw from are bounded; the set of stale values grows with the session, so
// that a value retired early is still recognised at its end.
constexpr size_t kept_per_kind = 64;

}  // namespace

void HandlePool::retire(HandleKind kind, uint64_t value) {
  if (value == 0 || !stale_.insert(value).second) return;
  auto& list = stale_by_kind_[static_cast<size_t>(kind)];
  if (list.size() == kept_per_kind) list.erase(list.begin());
  list.push_back(value);
  live_.erase(std::remove(live_.begin(), live_.end(), value), live_.end());
}

void HandlePool::note_live(uint64_t value) {
  if (value == 0 || std::find(live_.begin(), live_.end(), value) != live_.end()) return;
  if (live_.size() == kept_per_kind) live_.erase(live_.begin());
  live_.push_back(value);
}

uint64_t HandlePool::stale_of(HandleKind kind, ByteReader& in) const {
  const auto& list = stale_by_kind_[static_cast<size_t>(kind)];
  if (list.empty()) return 0;
  return list[in.below(list.size())];
}

uint64_t HandlePool::forge(ByteReader& in) const {
  std::vector<uint64_t> known = live_;
  for (const auto& list : stale_by_kind_) known.insert(known.end(), list.begin(), list.end());
  const uint8_t how = in.u8();
  if (known.empty() || how % 4 == 0) return in.u64();
  const uint64_t base = known[in.below(known.size())];
  switch (how % 4) {
    case 1:
      // Within the low bits: a neighbouring slot of the same table.
      return base ^ (uint64_t(in.u8()) & 0xFF);
    case 2:
      // Somewhere in the upper half: another generation or another kind.
      return base ^ (uint64_t(in.u16()) << 32);
    default:
      return base + static_cast<uint64_t>(static_cast<int64_t>(in.i16()));
  }
}

void HandlePool::clear() {
  stale_.clear();
  for (auto& list : stale_by_kind_) list.clear();
  live_.clear();
}

}  // namespace fuzz
