// Method 11 decoding: walks of the code tree, matches with their distances,
// and the nine points at which a step stops and later resumes.
#include "codecs/huff_window/huff_window.h"

#include "codecs/bit_input.h"
#include "codecs/huff_window/tree_reader.h"
#include "codecs/huff_window/fast_loop.h"
#include "codecs/huff_window/decode_table.h"
#include "codecs/huff_window/match.h"
#include "codecs/huff_window/state.h"
#include "codecs/huff_window/distance_code.h"

namespace codecs {
namespace {

constexpr uint16_t LAST_POSITION = 0xFFFF;

// Brings the window up to date after a step that wrote `produced` bytes.
void update_window(StatePtr<uint8_t> window, OutputPtr<const uint8_t> output, uint16_t produced) {
  if (produced >= HUFF_WINDOW_SIZE) {
    copy_forward<dos::FS, dos::GS>(window, output + (produced - HUFF_WINDOW_SIZE), HUFF_WINDOW_SIZE);
    return;
  }
  // The bytes that stay, moved to the front; none after a step that wrote
  // nothing, whose window stays as it is (the mask takes the full window to
  // 0 and leaves fewer bytes as they are).
  static_assert((HUFF_WINDOW_SIZE & (HUFF_WINDOW_SIZE - 1)) == 0, "the window's size is a power of two");
  const uint16_t kept = static_cast<uint16_t>((HUFF_WINDOW_SIZE - produced) & (HUFF_WINDOW_SIZE - 1));
  copy_forward<dos::FS, dos::FS>(window, window + produced, kept);
  copy_forward<dos::FS, dos::GS>(window + kept, output, produced);
}

// Makes the buffer hold `wanted` bits, at most 8 more: a byte from the input
// or, at the end of the data, 8 bits of zero padding, counted in `padding`.
// False when the step has to wait for more input. Inline at both its uses,
// as need_bits is.
[[gnu::always_inline]] inline bool need_bits_or_pad(uint16_t& bits, uint16_t& bit_count, dos::FarPtr<const uint8_t>& in, uint16_t& in_left,
                             uint16_t& padding, uint16_t final, uint16_t wanted) {
  if (need_bits(bits, bit_count, in, in_left, wanted)) return true;
  if (!final) return false;
  padding = static_cast<uint16_t>(padding + 8);
  bit_count = static_cast<uint16_t>(bit_count + 8);
  return true;
}

void advance_position(StatePtr<HuffWindowState> state, uint16_t produced) {
  uint32_t position = static_cast<uint32_t>(state->position) + produced;
  state->position = position > LAST_POSITION ? LAST_POSITION : static_cast<uint16_t>(position);
}

}  // namespace

void huff_window_init(dos::FarPtr<HuffWindowState> state_block) {
  const StatePtr<HuffWindowState> state = dos::bind<dos::FS>(state_block);
  state->resume_point = HUFF_AT_COUNT_LOW;
  state->bit_count = 0;
  state->kept_second.padding = 0;
  state->table_words = 0;
  state->position = HUFF_START_POSITION;
}

uint16_t huff_window_step(dos::FarPtr<const uint8_t> input, uint16_t* input_count, dos::FarPtr<uint8_t> output_block,
                          uint16_t* output_count, dos::FarPtr<HuffWindowState> state_block, uint16_t final) {
  const StatePtr<HuffWindowBlock> block = dos::bind<dos::FS>(dos::far_cast<HuffWindowBlock>(state_block));
  const StatePtr<HuffWindowState> state = &block->state;
  const OutputPtr<uint8_t> output = dos::bind<dos::GS>(output_block);
  const uint16_t space = *output_count;
  uint16_t taken = 0;
  if (state->resume_point < HUFF_IN_WALK) {
    HuffTableOutcome outcome = huff_window_read_table(state, input, *input_count, &taken);
    if (outcome != HUFF_TABLE_COMPLETE) {
      *input_count = taken;
      *output_count = 0;
      return (outcome == HUFF_TABLE_ENDS_ENTRY || final) ? STEP_DONE : STEP_MORE;
    }
    huff_window_build_fast_table(block);
  }
  if (space == 0) {  // nothing can be written; a caller always offers space
    *input_count = taken;
    *output_count = 0;
    return STEP_MORE;
  }

  // Walks read the table in the state block: a copy on the stack would take
  // 1,258 of the DOS program's 1,536 stack bytes.
  const StatePtr<const uint16_t> tree = state->code_table;
  const uint16_t root = static_cast<uint16_t>(state->table_words - 2);
  const StatePtr<const HuffFastEntry> fast_table = block->fast_table;

  dos::FarPtr<const uint8_t> in = input + taken;
  uint16_t in_left = static_cast<uint16_t>(*input_count - taken);
  const uint32_t start_position = state->position;
  uint16_t bits = state->bit_buffer;
  uint16_t bit_count = state->bit_count;
  uint16_t produced = 0;
  uint16_t word = root;  // in a walk: the node reached, or the leaf
  uint16_t length = 0;
  uint16_t upper = 0;
  uint16_t extra = 0;
  uint8_t point = state->resume_point;
  uint16_t result = STEP_MORE;
  // Padding bits at the top of `bits`, added where the data ran out inside a
  // match. A valid stream ends before a walk reaches them; a damaged one ends
  // there, so that padding cannot feed matches without end. Only stops 5 and
  // 6 can hold padding (the others happen before the data has ended); they
  // keep its count.
  uint16_t padding = 0;
  switch (point) {  // what the stop kept
    case HUFF_IN_WALK:
      word = state->kept_first.node;
      break;
    case HUFF_AT_MATCH_PEEK:
      length = state->kept_first.length;
      break;
    case HUFF_AT_MATCH_SPACE:
      length = state->kept_first.length;
      padding = state->kept_second.padding;
      break;
    case HUFF_AT_MATCH_EXTRA:
      upper = state->kept_first.upper;
      length = state->kept_second.match.length;
      extra = state->kept_second.match.extra;
      break;
    default:  // HUFF_AFTER_LITERAL
      padding = state->kept_second.padding;
      break;
  }

  for (;;) {
    switch (point) {
      default:  // HUFF_AFTER_LITERAL: a new walk
        if constexpr (HUFF_FAST_LOOP) {
          if (padding == 0) {
            HuffCursor cursor{in, in_left, bits, bit_count, produced};
            huff_window_fast(block, output, space, start_position, cursor);
            in = cursor.in;
            in_left = cursor.in_left;
            bits = cursor.bits;
            bit_count = cursor.bit_count;
            produced = cursor.produced;
          }
        }
        word = root;
        // Past the end of the data (padding) every bit is walked. Before it,
        // a walk starts with at least 8 bits and one look-up of the first ones.
        if (padding == 0) {
          need_bits(bits, bit_count, in, in_left, 8);
          // A table wider than the bits at hand still gives the codes
          // that end within them.
          if (bit_count >= 8) {
            const HuffFastEntry entry = fast_table[bits & (HUFF_FAST_ENTRIES - 1)];
            const uint16_t used = huff_fast_length(entry);
            if (HUFF_FAST_BITS <= 8 || used <= bit_count) {
              drop_bits(bits, bit_count, used);
              word = huff_fast_word(entry);
            }
          }
        }
        point = HUFF_IN_WALK;
        [[fallthrough]];

      case HUFF_IN_WALK:
        while (!(word & HUFF_LEAF_FLAG)) {
          if (bit_count <= padding) {
            if (padding != 0 || (in_left == 0 && final)) {
              result = STEP_DONE;
              goto finish;
            }
            if (in_left == 0) goto stop;
            if (in_left >= 2) {
              bits = input_word(in);
              in += 2;
              in_left -= 2;
              bit_count = 16;
            } else {
              bits = *in++;
              in_left = 0;
              bit_count = 8;
            }
          }
          word = tree[word + (bits & 1)];
          drop_bits(bits, bit_count, 1);
        }
        word &= static_cast<uint16_t>(~HUFF_LEAF_FLAG);
        if (word < HUFF_END_SYMBOL) {
          output[produced++] = static_cast<uint8_t>(word);
          point = HUFF_AFTER_LITERAL;
          if (produced == space) goto stop;
          break;
        }
        if (word == HUFF_END_SYMBOL) {
          result = STEP_DONE;
          goto finish;
        }
        length = static_cast<uint16_t>(word - HUFF_LENGTH_BIAS);
        point = HUFF_AT_MATCH_PEEK;
        [[fallthrough]];

      case HUFF_AT_MATCH_PEEK:
        if (!need_bits_or_pad(bits, bit_count, in, in_left, padding, final, DISTANCE_PEEK_BITS)) goto stop;
        point = HUFF_AT_MATCH_SPACE;
        [[fallthrough]];

      case HUFF_AT_MATCH_SPACE:
        if (space - produced <= length) goto stop;
        upper = DISTANCE_PEEK[bits & 0xFF];
        drop_bits(bits, bit_count, DISTANCE_CODE_LENGTHS[upper]);
        if (padding > bit_count) padding = bit_count;
        extra = huff_extra_bits_at(start_position + produced);
        point = HUFF_AT_MATCH_EXTRA;
        [[fallthrough]];

      case HUFF_AT_MATCH_EXTRA: {
        if (!need_bits_or_pad(bits, bit_count, in, in_left, padding, final, extra)) goto stop;
        const uint16_t distance =
            static_cast<uint16_t>((static_cast<uint32_t>(upper) << extra) + low_bits(bits, extra) + 1);
        drop_bits(bits, bit_count, extra);
        if (padding > bit_count) padding = bit_count;
        huff_copy_match(state->window, output, produced, distance, length);
        produced += length;
        point = HUFF_AFTER_LITERAL;
        break;
      }
    }
  }

stop:
  // What each resume point keeps besides the bits.
  switch (point) {
    case HUFF_IN_WALK:
      state->kept_first.node = word;
      break;
    case HUFF_AT_MATCH_PEEK:
      state->kept_first.length = length;
      break;
    case HUFF_AT_MATCH_SPACE:
      state->kept_first.length = length;
      state->kept_second.padding = padding;
      break;
    case HUFF_AT_MATCH_EXTRA:
      state->kept_first.upper = upper;
      state->kept_second.match.length = static_cast<uint8_t>(length);
      state->kept_second.match.extra = static_cast<uint8_t>(extra);
      break;
    default:  // HUFF_AFTER_LITERAL
      state->kept_second.padding = padding;
      break;
  }
  state->resume_point = point;
  state->bit_buffer = bits;
  state->bit_count = static_cast<uint8_t>(bit_count);
  update_window(state->window, output, produced);
finish:
  *input_count = static_cast<uint16_t>(*input_count - in_left);
  *output_count = produced;
  advance_position(state, produced);
  return result;
}

}  // namespace codecs
