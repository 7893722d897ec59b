// The host's loop: 64-bit bit buffer filled eight bytes at a time, matches
// copied eight bytes at a time where they do not overlap within a word.
#include "codecs/huff_window_fast.h"

#if !defined(MELDOR_DOS16)

#include "codecs/huff_window_match.h"
#include "codecs/huff_window_tables.h"

namespace codecs {
namespace {

inline uint64_t load_word(const uint8_t* at) {
  uint64_t word;
  __builtin_memcpy(&word, at, sizeof word);
  return word;
}

inline void store_word(uint8_t* at, uint64_t word) { __builtin_memcpy(at, &word, sizeof word); }

// A match whose source lies in this step's output. From eight bytes back on,
// each word read lies wholly before the word written; the last word may
// write past the match, within the space the loop keeps.
inline void copy_in_output(uint8_t* to, uint16_t distance, uint16_t length) {
  const uint8_t* from = to - distance;
  if (distance >= sizeof(uint64_t)) {
    for (uint16_t done = 0; done < length; done += sizeof(uint64_t)) store_word(to + done, load_word(from + done));
    return;
  }
  while (length--) *to++ = *from++;
}

}  // namespace

void huff_window_fast(StatePtr<const HuffWindowBlock> block, OutputPtr<uint8_t> output, uint16_t space,
                      uint32_t start_position, HuffCursor& cursor) {
  const uint16_t* const table = block->fast_table;
  const uint8_t* in = cursor.in;
  uint16_t in_left = cursor.in_left;
  uint64_t bits = cursor.bits;
  uint16_t bit_count = cursor.bit_count;
  uint16_t produced = cursor.produced;
  while (in_left >= HUFF_FAST_MIN_INPUT && static_cast<uint16_t>(space - produced) >= HUFF_FAST_MIN_SPACE) {
    // Up to 63 bits: whole bytes that fit on top of those held.
    bits |= load_word(in) << bit_count;
    const uint16_t taken = static_cast<uint16_t>((63 - bit_count) >> 3);
    in += taken;
    in_left = static_cast<uint16_t>(in_left - taken);
    bit_count = static_cast<uint16_t>(bit_count + taken * 8);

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
    if (distance <= produced) {
      copy_in_output(output + produced, distance, length);
    } else {
      huff_copy_match(block->state.window, output, produced, distance, length);
    }
    produced = static_cast<uint16_t>(produced + length);
  }
  while (bit_count > 16) {
    --in;
    ++in_left;
    bit_count = static_cast<uint16_t>(bit_count - 8);
  }
  cursor.in = in;
  cursor.in_left = in_left;
  cursor.bits = static_cast<uint16_t>(bits & ((1u << bit_count) - 1));
  cursor.bit_count = bit_count;
  cursor.produced = produced;
}

}  // namespace codecs

#endif
