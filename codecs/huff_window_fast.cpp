#include "codecs/huff_window_fast.h"

#include "codecs/huff_window_match.h"
#include "codecs/huff_window_tables.h"

namespace codecs {

void huff_window_fast(StatePtr<const HuffWindowBlock> block, OutputPtr<uint8_t> output, uint16_t space,
                      uint32_t start_position, HuffCursor& cursor) {
  const StatePtr<const uint16_t> table = block->fast_table;
  dos::FarPtr<const uint8_t> in = cursor.in;
  uint16_t in_left = cursor.in_left;
  uint32_t bits = cursor.bits;
  uint16_t bit_count = cursor.bit_count;
  uint16_t produced = cursor.produced;
  while (in_left >= HUFF_FAST_MIN_INPUT && static_cast<uint16_t>(space - produced) >= HUFF_FAST_MIN_SPACE) {
    // At least 25 bits: a code of the table's length, the distance code and its extra bits.
    while (bit_count <= 24) {
      bits |= static_cast<uint32_t>(*in) << bit_count;
      ++in;
      --in_left;
      bit_count = static_cast<uint16_t>(bit_count + 8);
    }
    const uint16_t entry = table[bits & (HUFF_FAST_ENTRIES - 1)];
    const uint16_t symbol = entry & HUFF_FAST_VALUE_MASK;
    if (!(entry & HUFF_FAST_SYMBOL) || symbol == HUFF_END_SYMBOL) break;
    const uint16_t code_length = (entry >> HUFF_FAST_LENGTH_SHIFT) & 0xF;
    bits >>= code_length;
    bit_count = static_cast<uint16_t>(bit_count - code_length);
    if (symbol < HUFF_END_SYMBOL) {
      output[produced++] = static_cast<uint8_t>(symbol);
      continue;
    }
    const uint16_t length = static_cast<uint16_t>(symbol - HUFF_LENGTH_BIAS);
    const uint16_t upper = DISTANCE_PEEK[bits & 0xFF];
    bits >>= DISTANCE_CODE_LENGTHS[upper];
    bit_count = static_cast<uint16_t>(bit_count - DISTANCE_CODE_LENGTHS[upper]);
    const uint16_t extra = huff_extra_bits_at(start_position + produced);
    const uint16_t distance = static_cast<uint16_t>((upper << extra) + (bits & ((1u << extra) - 1)) + 1);
    bits >>= extra;
    bit_count = static_cast<uint16_t>(bit_count - extra);
    huff_copy_match(block->state.window, output, produced, distance, length);
    produced = static_cast<uint16_t>(produced + length);
  }
  while (bit_count > 16) {
    in = in - 1;
    ++in_left;
    bit_count = static_cast<uint16_t>(bit_count - 8);
  }
  cursor.in = in;
  cursor.in_left = in_left;
  cursor.bits = bits & ((static_cast<uint32_t>(1) << bit_count) - 1);
  cursor.bit_count = bit_count;
  cursor.produced = produced;
}

}  // namespace codecs
