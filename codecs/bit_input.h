// Bit input shared by the decoders. Codes come first bit first from bit 0 of
// each byte; a decoder either holds bits taken ahead in a buffer (next bit in
// bit 0, with their count) or reads them in place at a bit position of the
// current byte.
#pragma once

#include <stdint.h>

#include "dos/far_pointer.h"

namespace codecs {

// Two input bytes, the first in the low half: one far access in the DOS
// program, two byte reads on the host (where a word read could be misaligned).
inline uint16_t input_word(dos::FarPtr<const uint8_t> at) {
#if defined(MELDOR_DOS16)
  return dos::far_cast<const uint16_t>(at)[0];
#else
  return static_cast<uint16_t>(at[0] | at[1] << 8);
#endif
}

// The `count` lowest bits of `value`.
inline uint16_t low_bits(uint32_t value, uint16_t count) {
  return static_cast<uint16_t>(value & ((1u << count) - 1));
}

// Takes the next input byte into the buffer, above the bits it holds; bits
// beyond the buffer's width are lost.
template <typename Bits>
inline void pull_byte(Bits& bits, uint16_t& bit_count, dos::FarPtr<const uint8_t>& in) {
  bits = static_cast<Bits>(bits | static_cast<Bits>(*in++) << bit_count);
  bit_count = static_cast<uint16_t>(bit_count + 8);
}

// Takes the next input byte into the buffer when it holds fewer than `wanted`
// bits, counting it off `in_left`; false when a byte was wanted and none was
// left. One byte is taken at most: a caller that wants more than 8 bits
// beyond those held asks again. Always inline: as a call, through its
// references, it would cost the DOS program more bytes than it saves.
template <typename Bits>
[[gnu::always_inline]] inline bool need_bits(Bits& bits, uint16_t& bit_count, dos::FarPtr<const uint8_t>& in, uint16_t& in_left,
                      uint16_t wanted) {
  if (bit_count >= wanted) return true;
  if (in_left == 0) return false;
  --in_left;
  pull_byte(bits, bit_count, in);
  return true;
}

// Drops the `used` lowest bits of the buffer.
inline void drop_bits(uint16_t& bits, uint16_t& bit_count, uint16_t used) {
  bits = static_cast<uint16_t>(bits >> used);
  bit_count = static_cast<uint16_t>(bit_count - used);
}

// Four input bytes, the first lowest: one far access in the DOS program.
inline uint32_t input_double_word(dos::FarPtr<const uint8_t> at) {
#if defined(MELDOR_DOS16)
  return dos::far_cast<const uint32_t>(at)[0];
#else
  return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
#endif
}

// The 25 or more bits from bit `bit_pos` of the current byte on, read in
// place; four bytes must be at hand.
inline uint32_t peek_in_place(dos::FarPtr<const uint8_t> in, uint16_t bit_pos) {
  return input_double_word(in) >> bit_pos;
}

}  // namespace codecs
