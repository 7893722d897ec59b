// The encoder weighs the table against the symbols: a match length used
// only twice, where a neighbouring length and a literal do nearly as well,
// is not worth the two table fields of its leaf.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "codecs/encoders/encoders.h"
#include "huff_window_decode_driver.h"
#include "huff_window_sample_data.h"

namespace {

using namespace huff_window_test;
using Bytes = std::vector<uint8_t>;

// The symbols of the leaves in a stream's table.
std::set<unsigned> leaf_symbols(const Bytes& stream) {
  const unsigned count = stream[0] | stream[1] << 8;
  const unsigned width = stream[2];
  std::set<unsigned> symbols;
  size_t bit = 24;
  for (unsigned field = 0; field < count; ++field) {
    unsigned value = 0;
    for (unsigned i = 0; i < width; ++i, ++bit) value |= ((stream[bit / 8] >> (bit % 8)) & 1u) << i;
    if (value >= count) symbols.insert(value - count);
  }
  return symbols;
}

TEST(HuffWindowTableCost, LengthUsedTwiceLeavesTheTable) {
  // Noise over 16 values and a 20-byte block, many times, the block each
  // time between two bytes of its own. Three times the block has one more
  // byte, a rare one: coding that as a literal after a match of 20 costs a
  // few bits more than a length 21 would if it had no table fields.
  constexpr uint8_t RARE = 0xEE;
  Bytes block = made_up(21, 256, 1, 31);
  block[20] = RARE;
  Bytes data;
  for (unsigned part = 0; part < 40; ++part) {
    Bytes noise = made_up(100, 16, 1, 40 + part);
    if (part < 10) noise[50] = RARE;
    data.insert(data.end(), noise.begin(), noise.end());
    data.push_back(static_cast<uint8_t>(150 + part));
    data.insert(data.end(), block.begin(), block.begin() + (part % 10 == 0 && part < 30 ? 21 : 20));
    data.push_back(static_cast<uint8_t>(100 + part));
  }
  const Bytes stream = codecs::huff_window_encode(data.data(), data.size());
  const std::set<unsigned> symbols = leaf_symbols(stream);
  EXPECT_TRUE(symbols.count(codecs::HUFF_LENGTH_BIAS + 20));
  EXPECT_FALSE(symbols.count(codecs::HUFF_LENGTH_BIAS + 21));
  const DecodeRun run = decode_whole(stream);
  EXPECT_TRUE(run.done);
  EXPECT_EQ(run.output, data);
}

TEST(HuffWindowTableCost, FieldsStayNarrowWhenLongMatchesAreFew) {
  // Noise over 50 values, with repeats of every length from 3 to 45 a few
  // times each, and four of 60 bytes: some 100 leaves, so that the leaf of
  // a length above 53 would widen every field to 10 bits.
  Bytes data = made_up(3000, 50, 1, 50);
  for (unsigned length = 3; length <= 45; ++length) {
    for (unsigned repeat = 0; repeat < 4; ++repeat) {
      const Bytes noise = made_up(12, 50, 1, 60 + length * 4 + repeat);
      data.insert(data.end(), noise.begin(), noise.end());
      data.push_back(static_cast<uint8_t>(200 + repeat));
      const Bytes earlier(data.begin() + 7 * length, data.begin() + 8 * length);
      data.insert(data.end(), earlier.begin(), earlier.end());
      data.push_back(static_cast<uint8_t>(210 + repeat));
    }
  }
  const Bytes long_repeat(data.begin() + 1000, data.begin() + 1060);
  for (const uint8_t mark : std::to_array<uint8_t>({220, 221, 222, 223})) {
    data.push_back(mark);
    data.insert(data.end(), long_repeat.begin(), long_repeat.end());
  }
  const Bytes stream = codecs::huff_window_encode(data.data(), data.size());
  const unsigned count = stream[0] | stream[1] << 8;
  EXPECT_GE(count + codecs::HUFF_LENGTH_BIAS + 60, 512u);
  EXPECT_EQ(stream[2], 9);
  const DecodeRun run = decode_whole(stream);
  EXPECT_TRUE(run.done);
  EXPECT_EQ(run.output, data);
}

}  // namespace
