#include "codecs/huff_window_fast_table.h"

#include "codecs/huff_window_fast_entry.h"
#include "codecs/lzw_rle_state.h"

namespace codecs {

static_assert(sizeof(HuffWindowBlock) <= sizeof(LzwRleState), "the decode table fits in the shared state block");
static_assert(HUFF_FAST_BITS < 16, "a code's length fits in its entry");

namespace {

struct Pending {
  uint16_t node;   // the pair to branch from
  uint16_t code;   // the bits that led there, first in bit 0
  uint16_t depth;  // how many
};

// A code of `depth` bits fills every entry whose low `depth` bits are `code`.
void fill(StatePtr<HuffFastEntry> table, uint16_t code, uint16_t depth, HuffFastEntry entry) {
  for (uint16_t at = code; at < HUFF_FAST_ENTRIES; at = static_cast<uint16_t>(at + (1u << depth))) table[at] = entry;
}

}  // namespace

// Depth first through the tree, no deeper than HUFF_FAST_BITS: a damaged
// table whose nodes lead back to earlier ones is cut there like any other.
void huff_window_build_fast_table(StatePtr<HuffWindowBlock> block) {
  const StatePtr<const uint16_t> tree = block->state.code_table;
  const StatePtr<HuffFastEntry> table = block->fast_table;
  Pending pending[HUFF_FAST_BITS];
  uint16_t count = 1;
  pending[0] = Pending{static_cast<uint16_t>(block->state.table_words - 2), 0, 0};
  while (count != 0) {
    const Pending from = pending[--count];
    const uint16_t depth = static_cast<uint16_t>(from.depth + 1);
    for (uint16_t bit = 0; bit < 2; ++bit) {
      const uint16_t word = tree[from.node + bit];
      const uint16_t code = static_cast<uint16_t>(from.code | bit << from.depth);
      if (word & HUFF_LEAF_FLAG) {
        fill(table, code, depth, huff_fast_code(word, depth));
      } else if (depth == HUFF_FAST_BITS) {
        table[code] = huff_fast_code(word, depth);
      } else {
        pending[count++] = Pending{word, code, depth};
      }
    }
  }
}

}  // namespace codecs
