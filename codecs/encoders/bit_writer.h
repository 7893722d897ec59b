// Bit streams as both methods read them: each value's bits least significant
// first, packed from bit 0 of each byte up. Host code for the encoders and the
// tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace codecs {

class BitWriter {
 public:
  // The low `count` bits of `value`, up to 64.
  void put(uint64_t value, unsigned count) {
    while (count > 32) {
      put(value & 0xFFFFFFFFu, 32);
      value >>= 32;
      count -= 32;
    }
    pending_ |= (value & ((uint64_t{1} << count) - 1)) << pending_count_;
    pending_count_ += count;
    bit_count_ += count;
    while (pending_count_ >= 8) {
      bytes_.push_back(static_cast<uint8_t>(pending_));
      pending_ >>= 8;
      pending_count_ -= 8;
    }
  }

  uint64_t bit_count() const { return bit_count_; }

  // The stream so far, its last byte filled with zero bits.
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out = bytes_;
    if (pending_count_ != 0) out.push_back(static_cast<uint8_t>(pending_));
    return out;
  }
  // The same, taking the bytes out of the writer.
  std::vector<uint8_t> finish() {
    if (pending_count_ != 0) put(0, 8 - pending_count_);
    return std::move(bytes_);
  }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t pending_ = 0;
  unsigned pending_count_ = 0;
  uint64_t bit_count_ = 0;
};

}  // namespace codecs
