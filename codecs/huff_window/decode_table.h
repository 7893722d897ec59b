// The method 11 decode table: the layout of its entries, as the builder
// writes them and the step and the fast loop read them, and the builder,
// which fills it from the code table. Each entry is for the codes that its
// HUFF_FAST_BITS index bits begin with.
#pragma once

#include <stdint.h>

#include "codecs/huff_window/state.h"

namespace codecs {


#if defined(MELDOR_DOS16)

// 16 bits: the code table word of the one code (a leaf, or the node its walk
// reaches after HUFF_FAST_BITS bits) with the code's length in bits 10-13.
constexpr uint16_t HUFF_FAST_LENGTH_SHIFT = 10;
constexpr uint16_t HUFF_FAST_WORD_MASK = HUFF_LEAF_FLAG | 0x3FF;
static_assert(HUFF_MAX_TABLE_WORDS <= 0x400, "every node fits below the length");

inline HuffFastEntry huff_fast_code(uint16_t word, uint16_t length) {
  return static_cast<HuffFastEntry>(word | length << HUFF_FAST_LENGTH_SHIFT);
}
inline uint16_t huff_fast_length(HuffFastEntry entry) { return (entry >> HUFF_FAST_LENGTH_SHIFT) & 0xF; }
inline uint16_t huff_fast_word(HuffFastEntry entry) { return entry & HUFF_FAST_WORD_MASK; }

#else

// 32 bits, the code's length at the bottom, so that the fast loop shifts and
// counts by the entry itself, and above it the code table word:
//   bits 0-7    the code's length
//   bits 8-23   its code table word (a leaf, or the node reached)
//   bit 31      set unless the code is a literal's
constexpr uint32_t HUFF_FAST_OTHER = 0x80000000;
constexpr uint32_t HUFF_FAST_LENGTH_MASK = 0xFF;

inline HuffFastEntry huff_fast_code(uint16_t word, uint16_t length) {
  const bool literal = (word & HUFF_LEAF_FLAG) && word < (HUFF_LEAF_FLAG | HUFF_END_SYMBOL);
  return (literal ? 0 : HUFF_FAST_OTHER) | static_cast<uint32_t>(word) << 8 | length;
}

inline bool huff_fast_is_literal(HuffFastEntry entry) { return static_cast<int32_t>(entry) >= 0; }
inline uint16_t huff_fast_length(HuffFastEntry entry) { return static_cast<uint16_t>(entry & HUFF_FAST_LENGTH_MASK); }
inline uint16_t huff_fast_word(HuffFastEntry entry) { return static_cast<uint16_t>(entry >> 8); }
inline uint8_t huff_fast_literal(HuffFastEntry entry) { return static_cast<uint8_t>(entry >> 8); }

// An entry of a length symbol: above every entry of the end symbol.
inline bool huff_fast_is_length(HuffFastEntry entry) {
  return entry > (HUFF_FAST_OTHER | static_cast<uint32_t>(HUFF_LEAF_FLAG | HUFF_END_SYMBOL) << 8 | HUFF_FAST_LENGTH_MASK);
}
inline uint32_t huff_fast_match_length(HuffFastEntry entry) {
  return huff_fast_word(entry) - (HUFF_LEAF_FLAG | HUFF_LENGTH_BIAS);
}

#endif


// Fills block->fast_table from the converted code table in block->state.
void huff_window_build_fast_table(StatePtr<HuffWindowBlock> block);

}  // namespace codecs
