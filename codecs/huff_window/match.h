// Method 11 matches: the extra distance bits at a position, and the copy.
#pragma once

#include <stdint.h>

#include "codecs/copy_forward.h"
#include "codecs/huff_window/state.h"

namespace codecs {

constexpr uint32_t HUFF_FULL_EXTRA_FROM = 8192;
constexpr uint16_t HUFF_FULL_EXTRA_BITS = 7;

// Extra distance bits for a match at position p (never below 60): the binary
// digits of p / 32 less one, and 7 from 8192 on.
inline uint16_t huff_extra_bits_at(uint32_t p) {
  if (p >= HUFF_FULL_EXTRA_FROM) return HUFF_FULL_EXTRA_BITS;
  return static_cast<uint16_t>(32 - __builtin_clz(static_cast<uint32_t>(p >> 5)) - 1);
}

// Copies `length` bytes from `distance` back to output[produced] on; bytes
// before this step's output come from the window.
inline void huff_copy_match(StatePtr<const uint8_t> window, OutputPtr<uint8_t> output, uint16_t produced,
                            uint16_t distance, uint16_t length) {
  OutputPtr<uint8_t> to = output + produced;
  if (distance > produced) {
    uint16_t from_window = static_cast<uint16_t>(distance - produced);
    StatePtr<const uint8_t> from = window + (HUFF_WINDOW_SIZE - from_window);
    if (from_window > length) from_window = length;
    length = static_cast<uint16_t>(length - from_window);
    copy_forward<dos::GS, dos::FS>(to, from, from_window);
    to = to + from_window;
  }
  copy_forward<dos::GS, dos::GS>(to, to - distance, length);
}

}  // namespace codecs
