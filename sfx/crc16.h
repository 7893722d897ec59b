// CRC-16 with the reflected polynomial 0xA001, initial value 0, no final XOR.
#pragma once

#include <stdint.h>

#include "dos/far_pointer.h"

namespace sfx {

extern const uint16_t CRC16_TABLE[256];

uint16_t crc16_update(uint16_t crc, uint16_t count, dos::FarPtr<const uint8_t> data);

}  // namespace sfx
