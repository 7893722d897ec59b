// The table-driven loop against the bit-wise walk: codes longer than the
// table, a damaged tree whose walks lead back to the root, and every way the
// loop copies a match. Input in blocks of one byte never gives the loop
// enough to run, so those runs are the walk's alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "codecs/huff_window/huff_window.h"
#include "codecs/huff_window/decode_table.h"
#include "huff_window_crafted_stream.h"
#include "huff_window_decode_driver.h"
#include "huff_window_step_once.h"

namespace {

using huff_window_test::decode_in_steps;
using Bytes = std::vector<uint8_t>;

bool has_node_entry(const codecs::HuffWindowBlock& block) {
  return std::any_of(std::begin(block.fast_table), std::end(block.fast_table),
                     [](codecs::HuffFastEntry entry) { return !(codecs::huff_fast_word(entry) & codecs::HUFF_LEAF_FLAG); });
}

TEST(HuffWindowFast, CodesLongerThanTheTableDecodeAsWalked) {
  // Byte k appears 2^k times, spread out: its code is about 16 - k bits long.
  Bytes data;
  for (uint32_t i = 1; i < (1u << 15); ++i) data.push_back(static_cast<uint8_t>('a' + __builtin_ctz(i)));
  const huff_window_test::Crafted crafted = huff_window_test::craft(huff_window_test::literals(data));

  auto state = huff_window_test::fresh_state();
  huff_window_test::step_once(state.get(), crafted.stream, 1);
  ASSERT_TRUE(has_node_entry(state.block())) << "no code is longer than the table";

  for (size_t block : {65024, 1}) {
    const huff_window_test::DecodeRun run = decode_in_steps(crafted.stream, {block}, {4096});
    EXPECT_TRUE(run.done && !run.stalled) << block;
    EXPECT_TRUE(run.output == crafted.data) << block;
  }
}

TEST(HuffWindowFast, WalksBackToTheRootAreCutInTheTableAndWalkedOn) {
  // Four words, root at 2: "1" is 'A', "00" leads back to the root, "01" ends.
  Bytes stream = {0x04, 0x00, 16, 0x02, 0x00, 0x04, 0x01, 0x00, 0x00, 0x45, 0x00};
  auto append = [&stream](size_t count, uint8_t byte) { stream.resize(stream.size() + count, byte); };
  append(20, 0xFF);  // 160 'A'
  append(30, 0x00);  // 120 times round to the root
  append(10, 0xFF);  // 80 'A'
  append(1, 0x02);   // the end
  append(8, 0x55);   // after the end: never read as symbols
  for (size_t block : {65024, 1}) {
    const huff_window_test::DecodeRun run = decode_in_steps(stream, {block}, {4096});
    EXPECT_TRUE(run.done && !run.stalled) << block;
    EXPECT_EQ(run.output, Bytes(240, 'A')) << block;
  }
}

TEST(HuffWindowFast, EveryKindOfMatchCopyDecodesAsWalked) {
  // After 8,200 literals every distance up to 8,192 can be coded. Then matches
  // that repeat one byte, overlap their source within a word or not, end
  // either side of 32 bytes, reach into the window from any point of a step,
  // with a few literals between them so that they fall everywhere relative
  // to the step ends and the space the loop keeps.
  const std::vector<huff_window_test::Piece> copies = {
      huff_window_test::match(60, 1),    huff_window_test::match(3, 1),    huff_window_test::match(33, 2),
      huff_window_test::match(17, 3),    huff_window_test::match(32, 7),   huff_window_test::match(40, 8),
      huff_window_test::match(9, 9),     huff_window_test::match(31, 15),  huff_window_test::match(16, 16),
      huff_window_test::match(60, 40),   huff_window_test::match(5, 4000), huff_window_test::match(60, 8192),
      huff_window_test::match(12, 5000), huff_window_test::match(4, 4100),
  };
  std::vector<huff_window_test::Piece> pieces;
  for (uint32_t i = 0; i < 8200; ++i) pieces.push_back(huff_window_test::literal(static_cast<uint8_t>('a' + i * 7 % 23)));
  for (uint32_t turn = 0; turn < 600; ++turn) {
    for (uint32_t k = 0; k < turn % 5; ++k) pieces.push_back(huff_window_test::literal(static_cast<uint8_t>(turn + k)));
    pieces.push_back(copies[turn % copies.size()]);
  }
  const huff_window_test::Crafted crafted = huff_window_test::craft(pieces);

  struct Plan {
    std::vector<size_t> blocks;
    std::vector<uint16_t> offers;
  };
  const Plan plans[] = {{{65024}, {4096}}, {{65024}, {61}}, {{65024}, {97, 500, 4096, 62}}, {{1}, {4096}}, {{9, 3000}, {61, 4096}}};
  for (const Plan& plan : plans) {
    const huff_window_test::DecodeRun run = decode_in_steps(crafted.stream, plan.blocks, plan.offers);
    EXPECT_TRUE(run.done && !run.stalled) << plan.blocks[0] << " " << plan.offers[0];
    EXPECT_TRUE(run.output == crafted.data) << plan.blocks[0] << " " << plan.offers[0];
  }
}

}  // namespace
