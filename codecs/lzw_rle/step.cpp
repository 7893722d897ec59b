// Method 10 decoder: a resumable step that reads LZW codes bit by bit,
// expands each through out_stack and passes the bytes through the 0x90
// run-length stage into the caller's output space. On the host the fast loop
// (codecs/lzw_rle/fast_loop.h) takes the codes away from the ends of the buffers.
#include "codecs/lzw_rle/lzw_rle.h"

#include "codecs/bit_input.h"
#include "codecs/lzw_rle/chain.h"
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

uint16_t lzw_rle_state_size() { return sizeof(LzwRleState); }

void lzw_rle_init(dos::FarPtr<LzwRleState> state_block) {
  const StatePtr<LzwRleState> state = dos::bind<dos::FS>(state_block);
  state->code_width = 1;
  state->width_limit = 2;
  state->selector_mode = 1;
  state->last_index = 0;
  state->prev_code = 0;
  state->scan_pos = 1;
  state->stack_depth = 0;
  state->phrase_count = 0;
  state->history_pos = 0;
  state->escape_pending = 0;
  state->bit_pos = 0;
  state->resume_point = LZW_AT_CODE;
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
  const dos::FarPtr<const uint8_t> in_end = input + *input_count;
  OutputPtr<uint8_t> out = output;
  const OutputPtr<uint8_t> out_end = output + *output_count;
  const StatePtr<const uint8_t> stack = state->out_stack;
  uint16_t mode = state->resume_point;

  for (;;) {
    switch (mode) {
      default:  // LZW_AT_CODE
        // The cases of a code's expansion and string lie inside this loop, so
        // that code follows code without a return to the switch; the loop is
        // left only for the bit-by-bit reading of a code.
        for (;;) {
          mode = LZW_AT_CODE;
          if constexpr (LZW_FAST_LOOP) {
            LzwCursor cursor{in, in_end, out, out_end};
            const LzwFastEnd end = lzw_fast_codes(v, state, cursor);
            in = cursor.in;
            out = cursor.out;
            if (end == LZW_FAST_COMPLETE) {
              in = in_end;
              goto complete;
            }
            if (end == LZW_FAST_IN_STRING) {
              mode = LZW_IN_STRING;
              goto string_waits;
            }
          }
          if (out == out_end) [[unlikely]] {
            if (in == in_end && final) goto complete;
            goto stop;
          }
          v.code_bits = v.coding.code_width;
          // Near the end of the offered input, bit by bit, resumable at every byte.
          if (in_end - in < 3) [[unlikely]] {
            mode = v.coding.selector_mode ? LZW_AT_SELECTOR : LZW_AT_VALUE;
            break;
          }
          // With three bytes at hand the whole code lies in them (at most
          // 7 used + 1 + 13 bits): read it in one go.
          {
            uint32_t window = peek_in_place(in, v.bit_pos);
            if (v.coding.selector_mode) {
              v.selector = window & 1;
              window >>= 1;
              if (!v.selector) v.code_bits = 8;
            }
            v.code = low_bits(window, v.code_bits);
            skip_in_place(in, v.bit_pos, static_cast<uint16_t>(v.code_bits + v.coding.selector_mode));
          }
          [[fallthrough]];

        case LZW_HAVE_CODE: {
          const int16_t code = static_cast<int16_t>(
              v.coding.selector_mode ? (v.selector ? v.code : ~v.code) : v.code - 256);
          if (code == 0) {
            in = in_end;
            goto complete;
          }
          if (v.prev_code == 0) v.last_byte = 0;  // a run before any byte repeats 0
          v.stack_depth = expand_code(state, code, v.coding.last_index);
          if (v.stack_depth == 0) {
            in = in_end;  // a chain longer than the stack ends the entry
            goto complete;
          }
          v.first_byte = stack[v.stack_depth - 1];
          v.code = static_cast<uint16_t>(code);
          mode = LZW_IN_STRING;
        }
          [[fallthrough]];

        case LZW_IN_STRING:
        string_waits:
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
            if (out == out_end) goto stop;
            if (!lzw_put_string_byte(v, stack[--v.stack_depth], out, out_end)) {
              mode = LZW_IN_RUN;
              goto stop;
            }
          }
          if (v.prev_code != 0) {
            uint16_t slot = lzw_take_slot(v.coding, state, static_cast<int16_t>(v.code));
            lzw_store_entry(state, slot, v.prev_code, static_cast<uint8_t>(v.first_byte));
          }
          v.prev_code = static_cast<int16_t>(v.code);
        }
        break;

      case LZW_IN_RUN:
        if (!lzw_write_run(v, out, out_end)) goto stop;
        mode = LZW_IN_STRING;
        break;

      case LZW_AT_SELECTOR:
        if (in == in_end) goto out_of_input;
        v.selector = (*in >> v.bit_pos) & 1;
        skip_in_place(in, v.bit_pos, 1);
        if (!v.selector) v.code_bits = 8;
        mode = LZW_AT_VALUE;
        [[fallthrough]];

      case LZW_AT_VALUE:
        if (in == in_end) goto out_of_input;
        if (v.code_bits < 8 - v.bit_pos) {
          v.code = low_bits(*in >> v.bit_pos, v.code_bits);
          v.bit_pos = static_cast<uint16_t>(v.bit_pos + v.code_bits);
          mode = LZW_HAVE_CODE;
          break;
        }
        // The value spans bytes: from here bit_pos counts the bits still
        // wanted and code_bits those gathered.
        v.code = static_cast<uint16_t>(*in++ >> v.bit_pos);
        v.bit_pos = static_cast<uint16_t>(v.code_bits - (8 - v.bit_pos));
        v.code_bits = static_cast<uint16_t>(v.code_bits - v.bit_pos);
        mode = v.bit_pos == 0 ? LZW_HAVE_CODE : v.bit_pos < 8 ? LZW_AT_LAST : LZW_AT_MIDDLE;
        break;

      case LZW_AT_MIDDLE:
        if (in == in_end) goto out_of_input;
        pull_byte(v.code, v.code_bits, in);
        v.bit_pos = static_cast<uint16_t>(v.bit_pos - 8);
        mode = v.bit_pos == 0 ? LZW_HAVE_CODE : LZW_AT_LAST;
        break;

      case LZW_AT_LAST:
        if (in == in_end) goto out_of_input;
        // The byte stays current with bit_pos (the bits taken) used.
        v.code = static_cast<uint16_t>(v.code | low_bits(*in, v.bit_pos) << v.code_bits);
        mode = LZW_HAVE_CODE;
        break;
    }
  }

out_of_input:
  if (final) goto complete;
stop:
  lzw_store_vars(v, state);
  state->resume_point = mode;
  *input_count = static_cast<uint16_t>(in - input);
  *output_count = static_cast<uint16_t>(out - output);
  return STEP_MORE;

complete:
  *input_count = static_cast<uint16_t>(in - input);
  *output_count = static_cast<uint16_t>(out - output);
  return STEP_DONE;
}

}  // namespace codecs
