// A method 10 step's working copy of the state's scalar fields: read from the
// state block once on entry, written back once where the step stops.
#pragma once

#include <stdint.h>

#include "codecs/lzw_rle/dictionary.h"
#include "codecs/lzw_rle/state.h"

namespace codecs {

// The fields as in LzwRleState, each under the same name.
struct LzwStepVars {
  LzwCoding coding;
  uint16_t first_byte;
  int16_t prev_code;
  union {
    int16_t code;
    uint16_t held_bits;
  };
  uint16_t stack_depth;
  uint16_t escape_pending;
  uint16_t run_left;
  uint16_t last_byte;
  uint16_t bit_pos;
  uint16_t bits_held;
};

inline void lzw_load_vars(LzwStepVars& v, StatePtr<const LzwRleState> s) {
  v.coding.code_width = s->code_width;
  v.coding.width_limit = s->width_limit;
  v.coding.selector_mode = s->selector_mode;
  v.coding.last_index = s->last_index;
  v.coding.scan_pos = s->scan_pos;
  v.coding.phrase_count = s->phrase_count;
  v.coding.history_pos = s->history_pos;
  v.first_byte = s->first_byte;
  v.prev_code = s->prev_code;
  v.code = s->code;
  v.stack_depth = s->stack_depth;
  v.escape_pending = s->escape_pending;
  v.run_left = s->run_left;
  v.last_byte = s->last_byte;
  v.bit_pos = s->bit_pos;
  v.bits_held = s->bits_held;
}

inline void lzw_store_vars(const LzwStepVars& v, StatePtr<LzwRleState> s) {
  s->code_width = static_cast<uint8_t>(v.coding.code_width);
  s->width_limit = v.coding.width_limit;
  s->selector_mode = static_cast<uint8_t>(v.coding.selector_mode);
  s->last_index = v.coding.last_index;
  s->scan_pos = v.coding.scan_pos;
  s->phrase_count = v.coding.phrase_count;
  s->history_pos = v.coding.history_pos;
  s->first_byte = v.first_byte;
  s->prev_code = v.prev_code;
  s->code = v.code;
  s->stack_depth = v.stack_depth;
  s->escape_pending = v.escape_pending;
  s->run_left = v.run_left;
  s->last_byte = v.last_byte;
  s->bit_pos = v.bit_pos;
  s->bits_held = v.bits_held;
}

}  // namespace codecs
