// The decoders' two ways of reading codes: through a bit buffer filled a byte
// at a time, and in place at a bit position. Both must give the fields a
// plain bit-by-bit reader gives, first bit from bit 0 of each byte.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "codecs/bit_input.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint16_t field_bit_by_bit(const Bytes& data, size_t& bit, uint16_t width) {
  uint16_t value = 0;
  for (uint16_t i = 0; i < width; ++i, ++bit) {
    value = static_cast<uint16_t>(value | (((data[bit / 8] >> (bit % 8)) & 1) << i));
  }
  return value;
}

struct Case {
  const char* what;
  std::vector<uint16_t> widths;
};

// Fields of 1 to `widest` bits.
std::vector<Case> cases(uint16_t widest) {
  std::mt19937 random(11);
  std::uniform_int_distribution<uint16_t> width(1, widest);
  Case mixed{"random widths", {}};
  for (int i = 0; i < 2000; ++i) mixed.widths.push_back(width(random));
  return {Case{"single bits", std::vector<uint16_t>(40, 1)}, Case{"whole bytes", std::vector<uint16_t>(12, 8)},
          Case{"the widest fields, across bytes", std::vector<uint16_t>(30, widest)},
          Case{"a bit, then a wide field", {1, 8, 1, widest, 1, 8, 1, 9, 1, widest}}, mixed};
}

Bytes random_bytes(size_t size) {
  std::mt19937 random(3);
  Bytes data(size);
  for (uint8_t& byte : data) byte = static_cast<uint8_t>(random());
  return data;
}

// The buffer holds 16 bits: a byte is taken while at most 8 are held, so a
// field is at most 9 bits (the method 11 decoder reads 1 to 8 at a time).
TEST(BitInput, BufferedReadsGiveTheFieldsInOrder) {
  for (const Case& c : cases(9)) {
    SCOPED_TRACE(c.what);
    const Bytes data = random_bytes(c.widths.size() * 2 + 4);
    const uint8_t* in = data.data();
    uint16_t bits = 0, bit_count = 0;
    size_t bit = 0;
    for (uint16_t width : c.widths) {
      while (bit_count < width) codecs::pull_byte(bits, bit_count, in);
      EXPECT_EQ(codecs::low_bits(bits, width), field_bit_by_bit(data, bit, width));
      codecs::drop_bits(bits, bit_count, width);
      ASSERT_EQ(static_cast<size_t>(in - data.data()) * 8, bit + bit_count);
    }
  }
}

// Fields of up to 14 bits: a selector bit and a 13-bit code of method 10.
TEST(BitInput, InPlaceReadsGiveTheFieldsInOrder) {
  for (const Case& c : cases(14)) {
    SCOPED_TRACE(c.what);
    const Bytes data = random_bytes(c.widths.size() * 2 + 4);
    const uint8_t* in = data.data();
    uint16_t bit_pos = 0;
    size_t bit = 0;
    for (uint16_t width : c.widths) {
      EXPECT_EQ(codecs::low_bits(codecs::peek_in_place(in, bit_pos), width), field_bit_by_bit(data, bit, width));
      codecs::skip_in_place(in, bit_pos, width);
      ASSERT_EQ(static_cast<size_t>(in - data.data()) * 8 + bit_pos, bit);
    }
  }
}

TEST(BitInput, WordsAreReadLowByteFirst) {
  const uint8_t bytes[] = {0x34, 0x12, 0xCD, 0xAB};
  EXPECT_EQ(codecs::input_word(bytes), 0x1234);
  EXPECT_EQ(codecs::input_word(bytes + 1), 0xCD12);
}

}  // namespace
