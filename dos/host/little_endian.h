// Words in DOS memory are stored low byte first.
#pragma once

#include <stdint.h>

namespace dos::host {

inline void put_word(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace dos::host
