// The fixed code of the upper distance value.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "codecs/huff_window/distance_code.h"

namespace {

using codecs::DISTANCE_CODE_LENGTHS;
using codecs::DISTANCE_PEEK;

// The code words by u, built from the lengths alone: the canonical words of
// each length (first bit = most significant), handed out to rising u in the
// order of their value read with the first bit least significant.
std::vector<unsigned> canonical_words_read_from_first_bit() {
  std::vector<unsigned> words(codecs::DISTANCE_UPPER_VALUES);
  unsigned code = 0;
  unsigned previous_length = DISTANCE_CODE_LENGTHS[0];
  for (unsigned u = 0; u < codecs::DISTANCE_UPPER_VALUES;) {
    const unsigned length = DISTANCE_CODE_LENGTHS[u];
    code <<= length - previous_length;
    previous_length = length;
    std::vector<unsigned> reversed;
    unsigned first = u;
    for (; u < codecs::DISTANCE_UPPER_VALUES && DISTANCE_CODE_LENGTHS[u] == length; ++u, ++code) {
      unsigned value = 0;
      for (unsigned bit = 0; bit < length; ++bit) value |= ((code >> (length - 1 - bit)) & 1u) << bit;
      reversed.push_back(value);
    }
    std::sort(reversed.begin(), reversed.end());
    std::copy(reversed.begin(), reversed.end(), words.begin() + first);
  }
  return words;
}

TEST(HuffWindowFormat, DistanceCodeLengthsFormACompletePrefixCode) {
  double kraft = 0;
  for (unsigned u = 0; u < codecs::DISTANCE_UPPER_VALUES; ++u) {
    if (u > 0) {
      EXPECT_LE(DISTANCE_CODE_LENGTHS[u - 1], DISTANCE_CODE_LENGTHS[u]);
    }
    kraft += 1.0 / (1u << DISTANCE_CODE_LENGTHS[u]);
  }
  EXPECT_DOUBLE_EQ(kraft, 1.0);
}

TEST(HuffWindowFormat, DistancePeekDecodesEveryLookAheadToTheWordItStartsWith) {
  const std::vector<unsigned> words = canonical_words_read_from_first_bit();
  // A few words as written out in stream order: u = 1 is 0100, u = 4 is 10000, u = 63 is 11111111.
  EXPECT_EQ(words[1], 0b0010u);
  EXPECT_EQ(words[4], 0b00001u);
  EXPECT_EQ(words[63], 0xFFu);
  for (unsigned peek = 0; peek < 256; ++peek) {
    unsigned matching = 0;
    for (unsigned u = 0; u < codecs::DISTANCE_UPPER_VALUES; ++u) {
      if ((peek & ((1u << DISTANCE_CODE_LENGTHS[u]) - 1)) == words[u]) {
        EXPECT_EQ(DISTANCE_PEEK[peek], u) << "look-ahead " << peek;
        ++matching;
      }
    }
    EXPECT_EQ(matching, 1u) << "look-ahead " << peek;
  }
}

}  // namespace
