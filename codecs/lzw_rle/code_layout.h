// The two layouts of a method 10 code, read from 16 bits that hold the code
// from bit 0 on (a code is at most 14 bits, and 16-bit arithmetic is the DOS
// program's cheapest): in the selector layout a selector bit, 1 for a
// reference of code_width bits or 0 for a literal of 8, then the value; in
// the offset layout code_width bits, a literal's byte as its value and a
// reference as 256 more.
#pragma once

#include <stdint.h>

#include "codecs/bit_input.h"
#include "codecs/lzw_rle/dictionary.h"

namespace codecs {

// The code's bits.
inline uint16_t lzw_code_length(uint16_t bits, const LzwCoding& c) {
  if (!c.selector_mode) return c.code_width;
  return static_cast<uint16_t>(1 + ((bits & 1) ? c.code_width : 8));
}

// The code: a reference when positive, else a literal's byte complemented.
inline int16_t lzw_code_value(uint16_t bits, const LzwCoding& c) {
  if (!c.selector_mode) return static_cast<int16_t>(low_bits(bits, c.code_width) - 256);
  if (bits & 1) return static_cast<int16_t>(low_bits(bits >> 1, c.code_width));
  return static_cast<int16_t>(~low_bits(bits >> 1, 8));
}

}  // namespace codecs
