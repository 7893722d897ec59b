// The method 11 decoder's progress between steps. It lies at the start of the
// shared decoder state block; the fields follow each other without gaps.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "codecs/huff_window/huff_window.h"

namespace codecs {

// Bit 15 of a code table word marks a leaf; the rest is its symbol.
constexpr uint16_t HUFF_LEAF_FLAG = 0x8000;

// Where a step stopped: 0 to 3 while the code table is read, 4 to 8 while
// symbols are decoded. The step runs through them in this order:
//   0 -> 1 -> 2 -> 3 (the table) -> 5
//   5: a new walk -> 4: its bits -> a literal: 5; a length: 7
//   7: the distance look-ahead -> 6: the space for the match -> 8: the extra
//      distance bits -> the copy: 5
// The end symbol, or the data's end where a walk needs bits, ends the entry.
enum HuffResumePoint : uint8_t {
  HUFF_AT_COUNT_LOW = 0,     // before the first byte of N
  HUFF_AT_COUNT_HIGH = 1,    // before the second byte of N; resume_b: its first byte
  HUFF_AT_WIDTH = 2,         // before the width byte; resume_b: fields left
  HUFF_AT_FIELDS = 3,        // inside the fields; resume_a: kept bytes | W << 8, resume_b: fields left
  HUFF_IN_WALK = 4,          // inside a walk, bits used up; resume_a: node reached
  HUFF_AFTER_LITERAL = 5,    // a literal used up the output space; resume_b: padding bits held
  HUFF_AT_MATCH_SPACE = 6,   // a length read, not enough output space; resume_a: L, resume_b: padding bits held
  HUFF_AT_MATCH_PEEK = 7,    // a length read, no byte for the look-ahead; resume_a: L
  HUFF_AT_MATCH_EXTRA = 8,   // u read, no byte for the extra bits; resume_a: u, resume_b: L | k << 8
};

struct HuffWindowState {
  uint8_t window[HUFF_WINDOW_SIZE];           // history before the step's output, oldest first
  uint16_t code_table[HUFF_MAX_TABLE_WORDS];  // inner nodes (index of a pair) and leaves (0x8000 + symbol)
  uint16_t table_words;                       // N: words used in code_table
  uint16_t position;                          // 60 + bytes produced, held at 65535
  uint16_t bit_buffer;                        // unconsumed bits, next in bit 0 (table stage: kept bytes)
  uint16_t resume_a;                          // value kept for the resume point
  uint8_t state_code;                         // a HuffResumePoint
  uint8_t bit_count;                          // valid bits in bit_buffer (table stage: bit offset)
  uint16_t resume_b;                          // value kept for the resume point
};
static_assert(offsetof(HuffWindowState, code_table) == 8192 && offsetof(HuffWindowState, table_words) == 9450 &&
                  offsetof(HuffWindowState, position) == 9452 && offsetof(HuffWindowState, bit_buffer) == 9454 &&
                  offsetof(HuffWindowState, resume_a) == 9456 && offsetof(HuffWindowState, state_code) == 9458 &&
                  offsetof(HuffWindowState, bit_count) == 9459 && offsetof(HuffWindowState, resume_b) == 9460,
              "the fields follow each other without gaps");
static_assert(sizeof(HuffWindowState) == 9462, "HuffWindowState is 9,462 bytes");

// The decode table: the next HUFF_FAST_BITS bits of the input (first bit in
// bit 0) index an entry that gives the symbol and its code length, or, for a
// longer code, the node its walk reaches after those bits. Built from the
// code table once per entry, behind the state record in the part of the state
// block that method 11 leaves free. The entries' layout:
// codecs/huff_window/decode_table.h.
// The DOS program takes 8 bits, which a walk always has at hand, in 16-bit
// entries; the host 11 bits in 32-bit ones.
#if defined(MELDOR_DOS16)
constexpr uint16_t HUFF_FAST_BITS = 8;
using HuffFastEntry = uint16_t;
#else
constexpr uint16_t HUFF_FAST_BITS = 11;
using HuffFastEntry = uint32_t;
#endif
constexpr uint16_t HUFF_FAST_ENTRIES = 1 << HUFF_FAST_BITS;

// The whole block a method 11 entry works in; callers provide at least this.
struct HuffWindowBlock {
  HuffWindowState state;
  HuffFastEntry fast_table[HUFF_FAST_ENTRIES];
};

}  // namespace codecs
