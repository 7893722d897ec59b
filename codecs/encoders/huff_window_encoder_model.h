// What the method 11 encoder's parts share: the symbols, the distance rule
// that follows from the output position, and the cost of a distance.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codecs/huff_window/huff_window.h"
#include "codecs/huff_window/distance_code.h"

namespace codecs::huff_window_encoder {

constexpr unsigned SYMBOL_COUNT = 315;  // literals, the end symbol, lengths 3 to 60
constexpr unsigned MIN_MATCH = 3;
constexpr unsigned MAX_MATCH = 60;

// Extra distance bits for a match after `output_before` bytes of output.
inline unsigned extra_bits_after(size_t output_before) {
  size_t p = HUFF_START_POSITION + output_before;
  if (p >= 8192) return 7;
  unsigned k = 0;
  for (size_t v = p >> 6; v != 0; v >>= 1) ++k;
  return k;
}

inline size_t max_distance(unsigned extra_bits) { return static_cast<size_t>(DISTANCE_UPPER_VALUES) << extra_bits; }

inline unsigned distance_cost(size_t distance, unsigned extra_bits) {
  return DISTANCE_CODE_LENGTHS[(distance - 1) >> extra_bits] + extra_bits;
}

}  // namespace codecs::huff_window_encoder
