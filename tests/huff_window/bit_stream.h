// Hand-made method 11 streams: bits appended in stream order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace huff_window_test {

class BitStream {
 public:
  // A number of `count` bits, least significant first.
  BitStream& number(uint32_t value, unsigned count) {
    for (unsigned i = 0; i < count; ++i) bit((value >> i) & 1);
    return *this;
  }
  // Bits written as they appear in the stream, e.g. "0100".
  BitStream& code(const std::string& bits) {
    for (char c : bits) bit(c == '1');
    return *this;
  }
  BitStream& bit(bool one) {
    if (count_ % 8 == 0) bytes_.push_back(0);
    if (one) bytes_.back() = static_cast<uint8_t>(bytes_.back() | (1u << (count_ % 8)));
    ++count_;
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t bit_count() const { return count_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t count_ = 0;
};

}  // namespace huff_window_test
