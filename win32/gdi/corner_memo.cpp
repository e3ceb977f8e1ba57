#include "gdi/corner_memo.h"

#include <cstring>
#include <functional>
#include <unordered_map>

namespace win32::gdi {
namespace {

// A screen's corners, its hover and pressed looks included, many times over; forgotten all
// at once when full, which a program redrawing the same screen never reaches.
constexpr size_t capacity = 1024;

struct Key {
  CornerShape shape;
  std::vector<uint32_t> under;
};

// What a look-up names: the pixels under the corner as the caller holds them, so that
// finding a corner copies nothing.
struct KeyView {
  const CornerShape& shape;
  const std::vector<uint32_t>& under;
};

KeyView view_of(const Key& k) { return KeyView{k.shape, k.under}; }
KeyView view_of(const KeyView& k) { return k; }

struct KeyHash {
  using is_transparent = void;
  size_t operator()(const Key& k) const { return (*this)(view_of(k)); }
  size_t operator()(const KeyView& k) const {
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001b3ull; };
    const CornerShape& s = k.shape;
    mix(uint64_t(s.corner) | uint64_t(s.width) << 8 | uint64_t(s.height) << 24 | uint64_t(s.pen) << 40);
    mix(std::hash<double>()(s.rx));
    mix(std::hash<double>()(s.ry));
    mix(uint64_t(s.fill) | uint64_t(s.outline) << 32);
    for (uint32_t p : k.under) mix(p);
    return size_t(h);
  }
};

struct KeyEqual {
  using is_transparent = void;
  template <typename A, typename B>
  bool operator()(const A& a, const B& b) const {
    const KeyView x = view_of(a), y = view_of(b);
    return x.shape == y.shape && x.under == y.under;
  }
};

using Memo = std::unordered_map<Key, std::vector<uint32_t>, KeyHash, KeyEqual>;

Memo& memo() {
  static auto* instance = new Memo();
  return *instance;
}

}  // namespace

const uint32_t* remembered_corner(const CornerShape& shape, const std::vector<uint32_t>& under) {
  auto& m = memo();
  auto it = m.find(KeyView{shape, under});
  return it == m.end() ? nullptr : it->second.data();
}

void remember_corner(const CornerShape& shape, const std::vector<uint32_t>& under, std::vector<uint32_t> drawn) {
  auto& m = memo();
  if (m.size() >= capacity) m.clear();
  m.insert_or_assign(Key{shape, under}, std::move(drawn));
}

}  // namespace win32::gdi
