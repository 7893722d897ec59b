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
  HUFF_AT_COUNT_HIGH = 1,    // before the second byte of N
  HUFF_AT_WIDTH = 2,         // before the width byte
  HUFF_AT_FIELDS = 3,        // inside the fields
  HUFF_IN_WALK = 4,          // inside a walk, bits used up
  HUFF_AFTER_LITERAL = 5,    // a literal used up the output space
  HUFF_AT_MATCH_SPACE = 6,   // a length read, not enough output space
  HUFF_AT_MATCH_PEEK = 7,    // a length read, no byte for the look-ahead
  HUFF_AT_MATCH_EXTRA = 8,   // u read, no byte for the extra bits
};

// The two words a stop keeps besides the bits, each read under the name of
// what its resume point keeps there.
union HuffKeptFirst {
  uint16_t node;    // HUFF_IN_WALK: the node reached
  uint16_t length;  // HUFF_AT_MATCH_PEEK, HUFF_AT_MATCH_SPACE: L
  uint16_t upper;   // HUFF_AT_MATCH_EXTRA: u
  struct {
    uint8_t kept_bytes;  // input bytes held in bit_buffer
    uint8_t width;       // W
  } fields;              // HUFF_AT_FIELDS
};
union HuffKeptSecond {
  uint16_t count_low;    // HUFF_AT_COUNT_HIGH: the first byte of N
  uint16_t fields_left;  // HUFF_AT_WIDTH, HUFF_AT_FIELDS
  uint16_t padding;      // HUFF_AFTER_LITERAL, HUFF_AT_MATCH_SPACE: padding bits held
  struct {
    uint8_t length;      // L
    uint8_t extra;       // k, the extra distance bits
  } match;               // HUFF_AT_MATCH_EXTRA
};
static_assert(sizeof(HuffKeptFirst) == 2 && sizeof(HuffKeptSecond) == 2, "each is one word");

struct HuffWindowState {
  uint8_t window[HUFF_WINDOW_SIZE];           // history before the step's output, oldest first
  uint16_t code_table[HUFF_MAX_TABLE_WORDS];  // inner nodes (index of a pair) and leaves (0x8000 + symbol)
  uint16_t table_words;                       // N: words used in code_table
  uint16_t position;                          // 60 + bytes produced, held at 65535
  uint16_t bit_buffer;                        // unconsumed bits, next in bit 0 (table stage: kept bytes)
  HuffKeptFirst kept_first;                   // what the resume point keeps
  uint8_t resume_point;                       // a HuffResumePoint
  uint8_t bit_count;                          // valid bits in bit_buffer (table stage: bit offset)
  HuffKeptSecond kept_second;                 // what the resume point keeps
};
static_assert(offsetof(HuffWindowState, code_table) == 8192 && offsetof(HuffWindowState, table_words) == 9450 &&
                  offsetof(HuffWindowState, position) == 9452 && offsetof(HuffWindowState, bit_buffer) == 9454 &&
                  offsetof(HuffWindowState, kept_first) == 9456 && offsetof(HuffWindowState, resume_point) == 9458 &&
                  offsetof(HuffWindowState, bit_count) == 9459 && offsetof(HuffWindowState, kept_second) == 9460,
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
