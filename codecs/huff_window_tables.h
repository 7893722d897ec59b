// The fixed prefix code of the upper distance value u (0 to 63).
#pragma once

#include <stdint.h>

namespace codecs {

constexpr uint16_t DISTANCE_UPPER_VALUES = 64;
constexpr uint16_t DISTANCE_PEEK_BITS = 8;

// Code length of each u.
extern const uint8_t DISTANCE_CODE_LENGTHS[DISTANCE_UPPER_VALUES];
// u for every 8-bit look-ahead (first stream bit in bit 0) that begins with its code word.
extern const uint8_t DISTANCE_PEEK[1 << DISTANCE_PEEK_BITS];

}  // namespace codecs
