// A method 10 step's working copy of the state's scalar fields, loaded from
// the state block on entry and stored back where the step stops.
#pragma once

#include <stdint.h>

#include "codecs/lzw_rle/dictionary.h"
#include "codecs/lzw_rle/state.h"

namespace codecs {

struct LzwStepVars {
  LzwCoding coding;
  uint16_t first_byte;
  int16_t prev_code;
  uint16_t code;  // bits gathered, then the code value
  uint16_t stack_depth;
  uint16_t escape_pending;
  uint16_t run_left;
  uint16_t last_byte;
  uint16_t bit_pos;
  uint16_t selector;
  uint16_t code_bits;
};

inline void lzw_load_vars(LzwStepVars& v, StatePtr<const LzwRleState> s) {
  lzw_load_coding(v.coding, s);
  v.first_byte = s->first_byte;
  v.prev_code = s->prev_code;
  v.code = static_cast<uint16_t>(s->code);
  v.stack_depth = s->stack_depth;
  v.escape_pending = s->escape_pending;
  v.run_left = s->run_left;
  v.last_byte = s->last_byte;
  v.bit_pos = s->bit_pos;
  v.selector = s->selector;
  v.code_bits = s->code_bits;
}

inline void lzw_store_vars(const LzwStepVars& v, StatePtr<LzwRleState> s) {
  lzw_store_coding(v.coding, s);
  s->first_byte = v.first_byte;
  s->prev_code = v.prev_code;
  s->code = static_cast<int16_t>(v.code);
  s->stack_depth = v.stack_depth;
  s->escape_pending = v.escape_pending;
  s->run_left = v.run_left;
  s->last_byte = v.last_byte;
  s->bit_pos = v.bit_pos;
  s->selector = v.selector;
  s->code_bits = v.code_bits;
}

}  // namespace codecs
