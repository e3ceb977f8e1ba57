// Typed handles with a generation. A handle's value packs the object's kind, the slot's
// generation and its index, so a stale handle (the slot was freed and maybe reused) or a
// handle of another kind never reaches the wrong object: lookup answers null, and the API
// function turns that into the platform's failure value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace win32 {

enum class ObjectKind : uint8_t {
  window = 1,
  dc,
  bitmap,
  brush,
  pen,
  font,
  menu,
  icon,
  cursor,
  module,
};

// Value layout, from the top: 8 bits unused (so the value stays a canonical pointer-sized
// integer), 8 bits kind, 16 bits generation, 32 bits index + 1. Zero is never a valid handle.
namespace handle_bits {
constexpr int kind_shift = 48;
constexpr int generation_shift = 32;
constexpr uint64_t index_mask = 0xFFFFFFFFu;
constexpr uint64_t generation_mask = 0xFFFFu;
constexpr uint64_t kind_mask = 0xFFu;
}  // namespace handle_bits

inline ObjectKind kind_of(uint64_t value) {
  return static_cast<ObjectKind>((value >> handle_bits::kind_shift) & handle_bits::kind_mask);
}

template <typename T>
class HandleTable {
 public:
  explicit HandleTable(ObjectKind kind) : kind_(kind) {}
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // Takes ownership of the object and answers its new handle value.
  uint64_t insert(std::unique_ptr<T> object) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<uint32_t>(slots_.size());
      slots_.push_back(Slot{});
    }
    Slot& slot = slots_[index];
    slot.object = std::move(object);
    ++live_;
    return encode(index, slot.generation);
  }

  // The object a handle names, or null for a null, stale, foreign or wrong-kind handle.
  T* get(uint64_t value) const {
    const Slot* slot = find(value);
    return slot ? slot->object.get() : nullptr;
  }

  // Removes the object and answers it, so the caller decides when it dies (an object's
  // destructor may need the table, and must not run while the slot is half released).
  std::unique_ptr<T> take(uint64_t value) {
    Slot* slot = const_cast<Slot*>(find(value));
    if (!slot) return nullptr;
    std::unique_ptr<T> object = std::move(slot->object);
    // A slot whose generation has run through all values is retired rather than reused, so
    // no handle value is ever handed out twice.
    if (++slot->generation != 0) free_.push_back(static_cast<uint32_t>(slot - slots_.data()));
    --live_;
    return object;
  }

  size_t live() const { return live_; }

  // Calls fn(handle_value, object&) for every live object, in index order. fn must not
  // insert or remove.
  template <typename Fn>
  void for_each(Fn&& fn) const {
    for (size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].object) fn(encode(static_cast<uint32_t>(i), slots_[i].generation), *slots_[i].object);
  }

 private:
  struct Slot {
    std::unique_ptr<T> object;
    // Starts at 1 so that no valid value has generation zero.
    uint16_t generation = 1;
  };

  uint64_t encode(uint32_t index, uint16_t generation) const {
    return (uint64_t(kind_) << handle_bits::kind_shift) | (uint64_t(generation) << handle_bits::generation_shift) |
           (uint64_t(index) + 1);
  }

  const Slot* find(uint64_t value) const {
    if (value == 0 || kind_of(value) != kind_ || (value >> 56) != 0) return nullptr;
    uint64_t index_plus_one = value & handle_bits::index_mask;
    if (index_plus_one == 0 || index_plus_one > slots_.size()) return nullptr;
    const Slot& slot = slots_[index_plus_one - 1];
    uint16_t generation = uint16_t((value >> handle_bits::generation_shift) & handle_bits::generation_mask);
    if (!slot.object || slot.generation != generation) return nullptr;
    return &slot;
  }

  ObjectKind kind_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  size_t live_ = 0;
};

// Conversions between typed Win32 handles and table values.
template <typename H>
inline uint64_t handle_value(H handle) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
}
template <typename H>
inline H make_handle(uint64_t value) {
  return reinterpret_cast<H>(static_cast<uintptr_t>(value));
}

}  // namespace win32
