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

// Fields of up to 14 bits: a selector bit and a 13-bit code of method 10,
// each read in place at its own byte and bit.
TEST(BitInput, InPlaceReadsGiveTheFieldsInOrder) {
  for (const Case& c : cases(14)) {
    SCOPED_TRACE(c.what);
    const Bytes data = random_bytes(c.widths.size() * 2 + 4);
    size_t bit = 0;
    for (uint16_t width : c.widths) {
      const uint32_t peeked = codecs::peek_in_place(data.data() + bit / 8, static_cast<uint16_t>(bit % 8));
      EXPECT_EQ(codecs::low_bits(peeked, width), field_bit_by_bit(data, bit, width));
    }
  }
}

// need_bits takes one byte when the buffer holds fewer bits than wanted,
// none when it holds enough, and fails only where a byte is wanted and the
// input has ended; the byte taken is counted off the input.
TEST(BitInput, NeedBitsTakesAByteWhenTheBufferIsShort) {
  const uint8_t bytes[] = {0xA5, 0x3C, 0x81};
  struct NeedCase {
    uint16_t held;     // bits in the buffer before
    uint16_t offered;  // input bytes
    uint16_t wanted;
    bool enough;
    uint16_t taken;
  };
  const NeedCase needs[] = {
      {0, 3, 0, true, 0}, {8, 3, 8, true, 0},  {8, 0, 8, true, 0},   {0, 3, 1, true, 1},
      {7, 1, 8, true, 1}, {4, 3, 13, true, 1}, {12, 2, 20, true, 1}, {0, 0, 1, false, 0},
      {7, 0, 8, false, 0},
  };
  for (const NeedCase& n : needs) {
    SCOPED_TRACE(testing::Message() << "held " << n.held << ", offered " << n.offered << ", wanted " << n.wanted);
    const uint8_t* in = bytes;
    uint16_t in_left = n.offered;
    const uint32_t before = (1u << n.held) - 1;  // ones below the bits taken
    uint32_t bits = before;
    uint16_t bit_count = n.held;
    EXPECT_EQ(codecs::need_bits(bits, bit_count, in, in_left, n.wanted), n.enough);
    EXPECT_EQ(in - bytes, n.taken);
    EXPECT_EQ(in_left, n.offered - n.taken);
    EXPECT_EQ(bit_count, n.held + 8 * n.taken);
    uint32_t expected = before;
    for (uint16_t i = 0; i < n.taken; ++i) expected |= static_cast<uint32_t>(bytes[i]) << (n.held + 8 * i);
    EXPECT_EQ(bits, expected);
  }
}

TEST(BitInput, WordsAreReadLowByteFirst) {
  const uint8_t bytes[] = {0x34, 0x12, 0xCD, 0xAB};
  EXPECT_EQ(codecs::input_word(bytes), 0x1234);
  EXPECT_EQ(codecs::input_word(bytes + 1), 0xCD12);
}

}  // namespace
