// The decode table builder against a walk of each index bit by bit through
// the code table, on valid trees and on damaged ones whose nodes point
// anywhere, back to the root or to themselves.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "codecs/huff_window/decode_table.h"

namespace {

using codecs::HUFF_FAST_BITS;
using codecs::HUFF_FAST_ENTRIES;
using codecs::HUFF_LEAF_FLAG;
using codecs::HuffFastEntry;

// The entry for one index: its bits, first in bit 0, walked from the root
// until a leaf or until HUFF_FAST_BITS bits are used.
HuffFastEntry walked_entry(const codecs::HuffWindowState& state, uint16_t index) {
  uint16_t word = static_cast<uint16_t>(state.table_words - 2);
  for (uint16_t length = 1; length <= HUFF_FAST_BITS; ++length) {
    word = state.code_table[word + (index >> (length - 1) & 1)];
    if ((word & HUFF_LEAF_FLAG) || length == HUFF_FAST_BITS) return codecs::huff_fast_code(word, length);
  }
  return 0;  // not reached: the loop returns at HUFF_FAST_BITS
}

// Builds the table in a block full of garbage and compares every index.
void expect_table_as_walked(const std::vector<uint16_t>& words) {
  auto block = std::make_unique<codecs::HuffWindowBlock>();
  std::fill(std::begin(block->fast_table), std::end(block->fast_table), static_cast<HuffFastEntry>(0xA5A5A5A5u));
  std::copy(words.begin(), words.end(), block->state.code_table);
  block->state.table_words = static_cast<uint16_t>(words.size());
  codecs::huff_window_build_fast_table(block.get());
  for (uint16_t index = 0; index < HUFF_FAST_ENTRIES; ++index) {
    ASSERT_EQ(block->fast_table[index], walked_entry(block->state, index)) << "index " << index << " of " << words.size();
  }
}

uint16_t leaf(uint16_t symbol) { return static_cast<uint16_t>(HUFF_LEAF_FLAG | symbol); }

// A valid tree of `symbols` leaves shaped by the generator: every node is a
// pair, the root last, each pair's words pointing to earlier pairs.
std::vector<uint16_t> random_tree(std::mt19937& random, uint16_t symbols) {
  std::vector<uint16_t> pending;  // words not yet placed in a pair
  for (uint16_t symbol = 0; symbol < symbols; ++symbol) pending.push_back(leaf(symbol));
  std::vector<uint16_t> words;
  while (pending.size() > 1) {
    for (int side = 0; side < 2; ++side) {
      const size_t pick = random() % pending.size();
      words.push_back(pending[pick]);
      pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    pending.push_back(static_cast<uint16_t>(words.size() - 2));
  }
  return words;
}

TEST(HuffWindowFastTable, HandMadeTreesMatchTheWalk) {
  const std::vector<std::vector<uint16_t>> trees = {
      {leaf(65), leaf(256)},                                    // two one-bit codes
      {leaf(1), leaf(2), 0, leaf(3)},                           // lengths 2, 2, 1
      {leaf(65), 2, 0, leaf(256)},                              // "01" leads back to the root
      {2, 2},                                                   // nothing but the root, forever
      {0, 0, 0, 2},                                             // a pair pointing at itself
      {leaf(7), leaf(314), 0, 4, 2, leaf(300)},                 // chains down and round
  };
  for (const auto& tree : trees) expect_table_as_walked(tree);
}

TEST(HuffWindowFastTable, ValidTreesOfEveryShapeMatchTheWalk) {
  std::mt19937 random(11);
  for (int symbols : {2, 3, 17, 64, 256, 300, 315}) {
    for (int round = 0; round < 20; ++round) expect_table_as_walked(random_tree(random, static_cast<uint16_t>(symbols)));
  }
}

TEST(HuffWindowFastTable, DeepOneSidedTreeMatchesTheWalk) {
  // Codes of length 1, 2, ... 314: most are longer than the table.
  std::vector<uint16_t> words = {leaf(0), leaf(1)};
  for (uint16_t symbol = 2; symbol < 315; ++symbol) {
    words.push_back(leaf(symbol));
    words.push_back(static_cast<uint16_t>(words.size() - 3));
  }
  expect_table_as_walked(words);
}

TEST(HuffWindowFastTable, RandomDamagedTablesMatchTheWalk) {
  // Any word a converted table may hold: a leaf of a symbol up to 314, or a
  // node index up to N - 2, so that walks loop back without end.
  std::mt19937 random(15);
  for (int round = 0; round < 400; ++round) {
    const uint16_t count = static_cast<uint16_t>(2 + random() % (codecs::HUFF_MAX_TABLE_WORDS - 1));
    const auto leaf_share = random() % 5;  // in fifths, 0 to 4
    std::vector<uint16_t> words(count);
    for (uint16_t& word : words) {
      word = random() % 5 < leaf_share ? leaf(static_cast<uint16_t>(random() % 315))
                                       : static_cast<uint16_t>(random() % (count - 1));
    }
    expect_table_as_walked(words);
  }
}

}  // namespace
