// Hand-made streams for the decoders' tests: bits appended in stream order,
// through the encoders' own bit writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codecs/encoders/bit_writer.h"

namespace test_support {

class BitStream {
 public:
  // A number of `count` bits, least significant first.
  BitStream& number(uint32_t value, unsigned count) {
    writer_.put(value, count);
    return *this;
  }
  // Bits written as they appear in the stream, e.g. "0100".
  BitStream& code(const std::string& bits) {
    for (char c : bits) bit(c == '1');
    return *this;
  }
  BitStream& bit(bool one) { return number(one ? 1 : 0, 1); }
  // The stream so far, its last byte filled with zero bits.
  std::vector<uint8_t> bytes() const { return writer_.bytes(); }
  uint64_t bit_count() const { return writer_.bit_count(); }

 private:
  codecs::BitWriter writer_;
};

}  // namespace test_support
