// Method 10 decoder: a resumable step that reads LZW codes, expands each
// through out_stack and passes the bytes through the 0x90 run-length stage
// into the caller's output space. On the host the fast loop
// (codecs/lzw_rle/fast_loop.h) takes the codes away from the ends of the buffers.
#include "codecs/lzw_rle/lzw_rle.h"

#include "codecs/bit_input.h"
#include "codecs/lzw_rle/chain.h"
#include "codecs/lzw_rle/code_layout.h"
#include "codecs/lzw_rle/dictionary.h"
#include "codecs/lzw_rle/fast_loop.h"
#include "codecs/lzw_rle/runs.h"
#include "codecs/lzw_rle/state.h"
#include "codecs/lzw_rle/step_vars.h"

namespace codecs {
namespace {

// Pushes a string onto out_stack, keeping its last place for the final byte.
struct StackPush {
  StatePtr<uint8_t> top;
  StatePtr<uint8_t> full;

  bool room() const { return top != full; }
  void operator()(uint8_t byte) { *top++ = byte; }
};

// Pushes the string of `code` from its last byte to its first and returns the
// depth, or 0 when the chain does not fit on the stack (damaged data).
inline uint16_t expand_code(StatePtr<LzwRleState> s, int16_t code, uint16_t last_index) {
  const StatePtr<uint8_t> stack = s->out_stack;
  StackPush push{stack, stack + (LZW_STACK_SIZE - 1)};
  if (!lzw_expand_chain(s, code, last_index, push)) return 0;
  return static_cast<uint16_t>(push.top - stack);
}

}  // namespace

void lzw_rle_init(dos::FarPtr<LzwRleState> state_block) {
  const StatePtr<LzwRleState> state = dos::bind<dos::FS>(state_block);
  state->code_width = 1;
  state->width_limit = 2;
  state->selector_mode = 1;
  state->last_index = 0;
  state->prev_code = 0;
  state->held_bits = 0;
  state->scan_pos = 1;
  state->stack_depth = 0;
  state->phrase_count = 0;
  state->history_pos = 0;
  state->escape_pending = 0;
  state->last_byte = 0;  // a run before any byte repeats 0
  state->bit_pos = 0;
  state->bits_held = 0;
  state->resume_point = LZW_IN_CODE;
  for (uint16_t i = 0; i < LZW_HISTORY_SIZE; ++i) state->history[i] = 0;
}

// Out of line: compiled apart from the method 11 step that shares the
// caller, the DOS build keeps more of each step's values in registers (fewer
// instructions per byte for both methods).
[[gnu::noinline]] uint16_t lzw_rle_step(dos::FarPtr<const uint8_t> input, uint16_t* input_count,
                                        dos::FarPtr<uint8_t> output_block, uint16_t* output_count,
                                        dos::FarPtr<LzwRleState> state_block, uint16_t final) {
  const StatePtr<LzwRleState> state = dos::bind<dos::FS>(state_block);
  const OutputPtr<uint8_t> output = dos::bind<dos::GS>(output_block);
  LzwStepVars v;
  lzw_load_vars(v, state);
  dos::FarPtr<const uint8_t> in = input;
  uint16_t in_left = *input_count;
  OutputPtr<uint8_t> out = output;
  const OutputPtr<uint8_t> out_end = output + *output_count;
  const StatePtr<const uint8_t> stack = state->out_stack;
  uint16_t point = state->resume_point;
  // The code read, its first bit in bit 0, and how many bits from the start
  // of its first byte `in` has passed already (read a byte at a time: the
  // bytes taken; read in place: none).
  uint16_t bits = 0;
  uint16_t taken = 0;

  for (;;) {
    // A code or a run that a step stopped in is taken up here; each then
    // goes on into the code loop.
    switch (point) {
      case LZW_IN_CODE: {
        // A byte at a time, resumable at every byte: the bits from bit 0 of
        // the code's first byte, bit_pos of them used before it, until they
        // show the code's length and then hold the whole code.
        uint32_t held = v.held_bits;
        for (;;) {
          const uint16_t wanted = static_cast<uint16_t>(
              v.bit_pos + (v.bits_held == 0 ? 1 : lzw_code_length(static_cast<uint16_t>(held >> v.bit_pos), v.coding)));
          if (v.bits_held >= wanted) break;
          if (!need_bits(held, v.bits_held, in, in_left, wanted)) {
            v.held_bits = static_cast<uint16_t>(held);
            goto out_of_input;
          }
        }
        bits = static_cast<uint16_t>(held >> v.bit_pos);
        taken = v.bits_held;
        break;
      }
      case LZW_IN_RUN:
        if (!lzw_write_run(v, out, out_end)) goto stop;
        point = LZW_IN_STRING;
        break;
      default:  // LZW_IN_STRING
        break;
    }

    // The code loop, a code a turn: its string onto out_stack, written out,
    // the dictionary entry added and the next code read. A turn starts at
    // the top, with a code read (LZW_IN_CODE) or the rest of a string.
    for (;;) {
      if (point == LZW_IN_CODE) {
        const int16_t code = lzw_code_value(bits, v.coding);
        // The input moves on to the byte the code ends in, back to it when
        // bytes after it were taken.
        const int16_t ahead = static_cast<int16_t>(v.bit_pos + lzw_code_length(bits, v.coding) - taken);
        in += ahead >> 3;
        in_left = static_cast<uint16_t>(in_left - (ahead >> 3));
        v.bit_pos = ahead & 7;
        if (code == 0) {
          in_left = 0;
          goto complete;
        }
        v.stack_depth = expand_code(state, code, v.coding.last_index);
        if (v.stack_depth == 0) {
          in_left = 0;  // a chain longer than the stack ends the entry
          goto complete;
        }
        v.first_byte = stack[v.stack_depth - 1];
        v.code = code;
      }

      // With room for the whole string, plain bytes go out without a check
      // of the space each; an escape and what follows it take the loop below.
      if (!v.escape_pending && static_cast<uint16_t>(out_end - out) >= v.stack_depth) {
        StatePtr<const uint8_t> top = stack + v.stack_depth;
        const OutputPtr<uint8_t> string_start = out;
        while (top != stack) {
          const uint8_t byte = top[-1];
          if (byte == LZW_ESCAPE) break;
          --top;
          *out++ = byte;
        }
        if (out != string_start) v.last_byte = out[-1];
        v.stack_depth = static_cast<uint16_t>(top - stack);
      }
      while (v.stack_depth != 0) {
        if (out == out_end) {
          point = LZW_IN_STRING;
          goto stop;
        }
        if (!lzw_put_string_byte(v, stack[--v.stack_depth], out, out_end)) {
          point = LZW_IN_RUN;
          goto stop;
        }
      }
      if (v.prev_code != 0) {
        uint16_t slot = lzw_take_slot(v.coding, state, v.code);
        lzw_store_entry(state, slot, v.prev_code, static_cast<uint8_t>(v.first_byte));
      }
      v.prev_code = v.code;
      point = LZW_IN_CODE;

      if constexpr (LZW_FAST_LOOP) {
        LzwCursor cursor{in, in_left, out, out_end};
        const LzwFastEnd end = lzw_fast_codes(v, state, cursor);
        in = cursor.in;
        in_left = cursor.in_left;
        out = cursor.out;
        if (end == LZW_FAST_COMPLETE) {
          in_left = 0;
          goto complete;
        }
        if (end == LZW_FAST_IN_STRING) {
          point = LZW_IN_STRING;
          continue;
        }
      }
      // Near the end of the offered input the code is read a byte at a time.
      if (in_left < 4) [[unlikely]] {
        v.held_bits = 0;
        v.bits_held = 0;
        break;
      }
      // With four bytes at hand the whole code lies in them (at most
      // 7 used + 1 + 13 bits): read them in one go.
      bits = static_cast<uint16_t>(peek_in_place(in, v.bit_pos));
      taken = 0;
    }
  }

out_of_input:
  if (final) goto complete;
stop:
  lzw_store_vars(v, state);
  state->resume_point = point;
  *input_count = static_cast<uint16_t>(*input_count - in_left);
  *output_count = static_cast<uint16_t>(out - output);
  return STEP_MORE;

complete:
  *input_count = static_cast<uint16_t>(*input_count - in_left);
  *output_count = static_cast<uint16_t>(out - output);
  return STEP_DONE;
}

}  // namespace codecs
