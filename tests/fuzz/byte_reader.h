// Reads a fuzz input front to back as the values that drive one session. An exhausted
// input answers zeros, so every prefix of an input is itself a valid, shorter session.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool empty() const { return offset_ >= size_; }
  size_t remaining() const { return empty() ? 0 : size_ - offset_; }

  uint8_t u8() { return empty() ? 0 : data_[offset_++]; }
  // Little-endian. The halves are read into locals: the operands of one expression are
  // evaluated in no fixed order, and an input must mean the same with every compiler.
  uint16_t u16() {
    const uint16_t low = u8();
    const uint16_t high = u8();
    return static_cast<uint16_t>(low | (high << 8));
  }
  uint32_t u32() {
    const uint32_t low = u16();
    const uint32_t high = u16();
    return low | (high << 16);
  }
  uint64_t u64() {
    const uint64_t low = u32();
    const uint64_t high = u32();
    return low | (high << 32);
  }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  bool flag() { return (u8() & 1) != 0; }

  // A value below `count` (which must not be zero).
  size_t below(size_t count) { return u8() % count; }

  // A short UTF-16 text of at most `max_units` units, unpaired surrogates included.
  std::u16string text(size_t max_units) {
    std::u16string out(below(max_units + 1), u'\0');
    for (char16_t& unit : out) unit = static_cast<char16_t>(u16());
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t offset_ = 0;
};

}  // namespace fuzz
