#include "codecs/huff_window/tree_reader.h"

namespace codecs {
namespace {

constexpr uint16_t HIGHEST_SYMBOL = HUFF_LENGTH_BIAS + 60;  // the length symbol of 60: 314
constexpr uint8_t MAX_FIELD_WIDTH = 16;
constexpr uint8_t SPACE = 0x20;

// Turns field values into nodes and leaves. Refuses a table that a walk could
// leave: an index whose pair reaches past the table, or a symbol above 314.
bool convert_fields(StatePtr<uint16_t> table, uint16_t words) {
  for (uint16_t i = 0; i < words; ++i) {
    uint16_t value = table[i];
    if (value >= words) {
      uint16_t symbol = value - words;
      if (symbol > HIGHEST_SYMBOL) return false;
      table[i] = HUFF_LEAF_FLAG | symbol;
    } else if (value > words - 2) {
      return false;
    }
  }
  return true;
}

void fill_window(StatePtr<uint8_t> window) {
  for (uint16_t i = 0; i < HUFF_WINDOW_SIZE; ++i) window[i] = SPACE;
}

// Point 3: the fields. The unread input is gathered above the kept bytes in
// `bits` (at most 16 + 7 + 8 bits); `offset` is the first unread bit in it.
HuffTableOutcome read_fields(StatePtr<HuffWindowState> state, dos::FarPtr<const uint8_t> input, uint16_t available,
                             uint16_t* taken) {
  const uint16_t words = state->table_words;
  const uint8_t width = state->kept_first.fields.width;
  const uint32_t field_mask = (static_cast<uint32_t>(1) << width) - 1;
  uint16_t fields_left = state->kept_second.fields_left;
  uint32_t bits = state->bit_buffer;
  uint16_t held = static_cast<uint16_t>(state->kept_first.fields.kept_bytes * 8);
  uint16_t offset = state->bit_count;
  uint16_t used = *taken;

  while (fields_left != 0) {
    while (held - offset < width && used < available) {
      bits |= static_cast<uint32_t>(input[used++]) << held;
      held += 8;
    }
    if (held - offset < width) {
      state->bit_buffer = static_cast<uint16_t>(bits);
      state->kept_first.fields.kept_bytes = static_cast<uint8_t>(held / 8);
      state->bit_count = static_cast<uint8_t>(offset);
      state->kept_second.fields_left = fields_left;
      *taken = used;
      return HUFF_TABLE_STOPPED;
    }
    state->code_table[words - fields_left] = static_cast<uint16_t>((bits >> offset) & field_mask);
    --fields_left;
    offset += width;
    bits >>= offset & ~7u;
    held = static_cast<uint16_t>(held - (offset & ~7u));
    offset &= 7;
  }

  *taken = used;
  if (!convert_fields(state->code_table, words)) return HUFF_TABLE_ENDS_ENTRY;
  fill_window(state->window);
  // What is left of the last byte read; on a byte boundary, the next input byte.
  state->bit_buffer = static_cast<uint16_t>(bits >> offset);
  state->bit_count = static_cast<uint8_t>(held - offset);
  if (held == 0 && used < available) {
    state->bit_buffer = input[used];
    state->bit_count = 8;
    *taken = used + 1;
  }
  state->resume_point = HUFF_AFTER_LITERAL;
  state->kept_second.padding = 0;  // no padding bits held yet
  return HUFF_TABLE_COMPLETE;
}

}  // namespace

HuffTableOutcome huff_window_read_table(StatePtr<HuffWindowState> state, dos::FarPtr<const uint8_t> input,
                                        uint16_t available, uint16_t* taken) {
  uint16_t used = 0;
  switch (state->resume_point) {
    case HUFF_AT_COUNT_LOW:
      if (used == available) break;
      state->kept_second.count_low = input[used++];
      state->resume_point = HUFF_AT_COUNT_HIGH;
      [[fallthrough]];
    case HUFF_AT_COUNT_HIGH: {
      if (used == available) break;
      uint16_t words = static_cast<uint16_t>(state->kept_second.count_low | (input[used++] << 8));
      state->table_words = words;
      if (words > HUFF_MAX_TABLE_WORDS || words < 2) {
        *taken = used;
        return HUFF_TABLE_ENDS_ENTRY;
      }
      state->kept_second.fields_left = words;
      state->resume_point = HUFF_AT_WIDTH;
      [[fallthrough]];
    }
    case HUFF_AT_WIDTH: {
      if (used == available) break;
      uint8_t width = input[used++];
      if (width < 1 || width > MAX_FIELD_WIDTH) {
        *taken = used;
        return HUFF_TABLE_ENDS_ENTRY;
      }
      state->kept_first.fields.kept_bytes = 0;  // no byte kept yet
      state->kept_first.fields.width = width;
      state->bit_buffer = 0;
      state->bit_count = 0;
      state->resume_point = HUFF_AT_FIELDS;
      [[fallthrough]];
    }
    default:
      *taken = used;
      return read_fields(state, input, available, taken);
  }
  *taken = used;
  return HUFF_TABLE_STOPPED;
}

}  // namespace codecs
