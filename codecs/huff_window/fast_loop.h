// Method 11's fast loop: whole symbols by the decode table while the input
// and the output space cannot run out within one.
#pragma once

#include <stdint.h>

#include "codecs/huff_window/state.h"

namespace codecs {

// The DOS program's 16 KB block has no room for the loop: there each walk
// starts with one look-up in the table and goes on bit by bit.
#if defined(MELDOR_DOS16)
constexpr bool HUFF_FAST_LOOP = false;
#else
constexpr bool HUFF_FAST_LOOP = true;
#endif

// The loop runs while this much input is left (a word to fill the bit buffer
// from) ...
constexpr uint16_t HUFF_FAST_MIN_INPUT = 8;
// ... its main part while this much output space is (the longest match,
// rounded up to words) ...
constexpr uint16_t HUFF_FAST_MIN_SPACE = 64;
// ... and its end while a literal leaves space for the next symbol.
constexpr uint16_t HUFF_FAST_MIN_TAIL = 2;

// A step's position in its input and output.
struct HuffCursor {
  dos::FarPtr<const uint8_t> in;
  uint16_t in_left;
  uint16_t bits;       // unconsumed bits, next in bit 0
  uint16_t bit_count;  // at most 16 between calls
  uint16_t produced;
};

// Decodes symbols into output[produced] on until the limits above are
// reached, or the next symbol is the end or has a code longer than the
// table's; it is left for the bit-wise walk. Bytes read ahead are given back,
// so that at most 16 bits stay in the cursor.
void huff_window_fast(StatePtr<const HuffWindowBlock> block, OutputPtr<uint8_t> output, uint16_t space,
                      uint32_t start_position, HuffCursor& cursor);

}  // namespace codecs
