// CRC-16 with the reflected polynomial 0xA001, initial value 0, no final XOR.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "dos/far_pointer.h"

namespace sfx {

// Entry i is i shifted right eight times, XOR 0xA001 after each shift that
// drops a 1 bit. The DOS program fills it at start-up (its file is 512 bytes
// smaller for it).
#if defined(MELDOR_DOS16)
extern uint16_t CRC16_TABLE[256];
#else
extern const uint16_t CRC16_TABLE[256];
#endif

uint16_t crc16_update(uint16_t crc, uint16_t count, dos::FarPtr<const uint8_t> data);

// The CRC of a buffer of any size, for the host's whole files: the update a
// piece of at most 65,535 bytes at a time.
inline uint16_t crc16_of(const uint8_t* data, size_t size) {
  constexpr size_t PIECE = 0xFFFF;
  uint16_t crc = 0;
  for (size_t at = 0; at < size; at += PIECE) {
    const size_t count = size - at < PIECE ? size - at : PIECE;
    crc = crc16_update(crc, static_cast<uint16_t>(count), data + at);
  }
  return crc;
}

}  // namespace sfx
