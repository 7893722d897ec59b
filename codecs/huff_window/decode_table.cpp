#include "codecs/huff_window/decode_table.h"

namespace codecs {

static_assert(HUFF_FAST_BITS < 16, "a code's length fits in its entry");

// One length at a time, without a queue: after the pass for length d, the
// first 2^d entries hold, for each d-bit code, its leaf or the node it
// reaches. The pass for d + 1 doubles them: entry i + 2^d is a copy of entry
// i, except that a node is replaced by its two branches, bit d clear at i
// and set at i + 2^d. A leaf's copies thus fill every index its bits begin.
// The walk stops after HUFF_FAST_BITS bits, so a damaged table whose nodes
// lead back to earlier ones is cut there like any other.
void huff_window_build_fast_table(StatePtr<HuffWindowBlock> block) {
  const StatePtr<const uint16_t> tree = block->state.code_table;
  const StatePtr<HuffFastEntry> table = block->fast_table;
  table[0] = huff_fast_code(static_cast<uint16_t>(block->state.table_words - 2), 0);
  for (uint16_t depth = 0; depth < HUFF_FAST_BITS; ++depth) {
    const uint16_t half = static_cast<uint16_t>(1u << depth);
    const uint16_t length = static_cast<uint16_t>(depth + 1);
    for (uint16_t at = 0; at < half; ++at) {
      const HuffFastEntry entry = table[at];
      const uint16_t word = huff_fast_word(entry);
      // Selected rather than branched on: leaves and nodes alternate unpredictably.
      const bool leaf = word & HUFF_LEAF_FLAG;
      const uint16_t node = leaf ? 0 : word;
      const HuffFastEntry clear = huff_fast_code(tree[node], length);
      const HuffFastEntry set = huff_fast_code(tree[node + 1], length);
      table[at] = leaf ? entry : clear;
      table[at + half] = leaf ? entry : set;
    }
  }
}

}  // namespace codecs
