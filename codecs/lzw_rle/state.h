// The method 10 decoder's whole state: the scalar fields, then the output
// stack and the dictionary arrays, one after the other without gaps, so that
// the record is the same 40,214 bytes on every platform.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "codecs/lzw_rle/lzw_rle.h"

namespace codecs {

// Where the last step stopped, and the step's way through them:
//   0: a new code; on the host the fast loop (codecs/lzw_rle/fast_loop.h) takes
//      codes while it can and comes back at 0 or, a string waiting, at 3;
//      with three input bytes at hand it is read at once -> 7,
//      else bit by bit: 1 (selector layout) or 2
//   1: the selector bit -> 2: the value; within its byte -> 7, else on to
//      the next bytes: 5 (a whole byte wanted) -> 6 (its last bits) -> 7
//   7: the code expanded onto out_stack (never a stop) -> 3
//   3: the string written; an escape with a count -> 4: the run -> 3;
//      the string done, the dictionary entry added -> 0
// Code 0, or the data's end where a code needs bits, ends the entry.
enum LzwResumePoint : uint16_t {
  LZW_AT_CODE = 0,       // between codes
  LZW_AT_SELECTOR = 1,   // before the selector bit (no input left)
  LZW_AT_VALUE = 2,      // before the first bits of the code value (no input left)
  LZW_IN_STRING = 3,     // bytes wait on out_stack (no space left)
  LZW_IN_RUN = 4,        // run_left copies still owed (no space left)
  LZW_AT_MIDDLE = 5,     // a code value spans bytes: a whole middle byte is wanted
  LZW_AT_LAST = 6,       // a code value spans bytes: the low bits of its last byte are wanted
  LZW_HAVE_CODE = 7,     // a whole code read: the step goes on to expand it
};

#pragma pack(push, 1)
struct LzwRleState {
  uint8_t code_width;        // bits of a reference (selector layout) or of every code (offset layout)
  uint16_t width_limit;      // last_index at which code_width grows
  uint8_t selector_mode;     // 1 = selector layout, 0 = offset layout
  uint16_t last_index;       // highest dictionary index assigned
  uint16_t first_byte;       // low 8 bits: first byte of the latest code's string
  int16_t prev_code;         // previous code value; 0 before the first code
  int16_t code;              // the code being read (bits gathered so far), then its value
  uint16_t scan_pos;         // where the last replacement scan stopped
  uint16_t stack_depth;      // bytes waiting on out_stack
  int16_t phrase_count;      // 1 flags in history
  int16_t history_pos;       // slot of history written next
  uint16_t escape_pending;   // 1 after an escape byte until its literal or run is written
  uint16_t run_left;         // copies of last_byte still owed
  uint16_t last_byte;        // low 8 bits: last byte written other than by an escape
  uint16_t bit_pos;          // bits of the current input byte used; in a spanning value: bits still wanted
  uint16_t selector;         // selector bit of the code being read
  uint16_t code_bits;        // bits of the value to read; in a spanning value: bits already gathered
  uint16_t resume_point;     // an LzwResumePoint
  uint8_t out_stack[LZW_STACK_SIZE];
  int16_t prefix[LZW_LAST_INDEX + 1];
  uint8_t suffix[LZW_LAST_INDEX + 1];
  uint8_t usage[LZW_LAST_INDEX + 1];
  uint8_t history[LZW_HISTORY_SIZE];
};
#pragma pack(pop)

// The scalar fields from code_width to code_bits: sixteen 16-bit words.
constexpr size_t LZW_SCALAR_BYTES = 32;

static_assert(offsetof(LzwRleState, resume_point) == LZW_SCALAR_BYTES, "the scalars are sixteen words");
static_assert(offsetof(LzwRleState, out_stack) == 34, "out_stack follows resume_point");
static_assert(offsetof(LzwRleState, prefix) == 7970, "prefix follows out_stack");
static_assert(offsetof(LzwRleState, history) == 39714, "history is the last array");
static_assert(sizeof(LzwRleState) == 40214, "LzwRleState is 40,214 bytes");

}  // namespace codecs
