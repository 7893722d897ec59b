// The method 10 decoder's whole state: the scalar fields, then the output
// stack and the dictionary arrays, one after the other without gaps, so that
// the record is the same 40,214 bytes on every platform.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "codecs/lzw_rle/lzw_rle.h"

namespace codecs {

// Where the last step stopped. A step goes through the codes a turn each: a
// code read, its string expanded onto out_stack and written through the
// run-length stage, the dictionary entry added:
//   LZW_IN_CODE: a code to read, bits_held of its bits taken (the input ran
//     out within it, or none: the entry's start, or a code to read where
//     fewer than three input bytes were left);
//   LZW_IN_STRING: bytes wait on out_stack, the space having run out;
//   LZW_IN_RUN: run_left copies still owed, the space having run out; then
//     the rest of the string.
// Code 0, or the data's end where a code needs bits, ends the entry.
enum LzwResumePoint : uint16_t {
  LZW_IN_CODE = 0,
  LZW_IN_STRING = 1,
  LZW_IN_RUN = 2,
};

#pragma pack(push, 1)
struct LzwRleState {
  uint8_t code_width;        // bits of a reference (selector layout) or of every code (offset layout)
  uint16_t width_limit;      // last_index at which code_width grows
  uint8_t selector_mode;     // 1 = selector layout, 0 = offset layout
  uint16_t last_index;       // highest dictionary index assigned
  uint16_t first_byte;       // low 8 bits: first byte of the latest code's string
  int16_t prev_code;         // previous code value; 0 before the first code
  union {
    int16_t code;            // LZW_IN_STRING, LZW_IN_RUN: the code whose string is written
    uint16_t held_bits;      // LZW_IN_CODE: the code's bits taken, from bit 0 of its first byte
  };
  uint16_t scan_pos;         // where the last replacement scan stopped
  uint16_t stack_depth;      // bytes waiting on out_stack
  int16_t phrase_count;      // 1 flags in history
  int16_t history_pos;       // slot of history written next
  uint16_t escape_pending;   // 1 after an escape byte until its literal or run is written
  uint16_t run_left;         // copies of last_byte still owed
  uint16_t last_byte;        // low 8 bits: last byte written other than by an escape
  uint16_t bit_pos;          // bits of the current input byte used; LZW_IN_CODE: of the code's first byte
  uint16_t unused;           // keeps the record's layout
  uint16_t bits_held;        // LZW_IN_CODE: how many held_bits were taken (whole bytes)
  uint16_t resume_point;     // an LzwResumePoint
  uint8_t out_stack[LZW_STACK_SIZE];
  int16_t prefix[LZW_LAST_INDEX + 1];
  uint8_t suffix[LZW_LAST_INDEX + 1];
  uint8_t usage[LZW_LAST_INDEX + 1];
  uint8_t history[LZW_HISTORY_SIZE];
};
#pragma pack(pop)

// The scalar fields from code_width to bits_held: sixteen 16-bit words.
constexpr size_t LZW_SCALAR_BYTES = 32;

static_assert(offsetof(LzwRleState, resume_point) == LZW_SCALAR_BYTES, "the scalars are sixteen words");
static_assert(offsetof(LzwRleState, out_stack) == 34, "out_stack follows resume_point");
static_assert(offsetof(LzwRleState, prefix) == 7970, "prefix follows out_stack");
static_assert(offsetof(LzwRleState, history) == 39714, "history is the last array");
static_assert(sizeof(LzwRleState) == 40214, "LzwRleState is 40,214 bytes");

}  // namespace codecs
