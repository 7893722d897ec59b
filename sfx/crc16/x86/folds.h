// The CRC-16's carry-less folds for x86 processors: built wherever the
// compiler targets x86, whatever the build machine has; the running
// processor is asked before one is taken.
#pragma once

#include <stdint.h>

#if defined(__x86_64__) || defined(__i386__)
#define CRC16_X86_FOLDS 1
#endif

namespace sfx {

constexpr uint16_t CRC16_FOLD_BLOCK = 16;

#if defined(CRC16_X86_FOLDS)
// Folds the data's whole 16-byte blocks, with the CRC so far taken into the
// first, into one block whose CRC from 0 is the CRC after them, and moves
// `data` and `count` past them. False, nothing moved, where the data is too
// short for a fold or the processor cannot multiply without carries.
bool crc16_x86_fold(uint16_t crc, uint16_t& count, const uint8_t*& data, uint8_t folded[CRC16_FOLD_BLOCK]);
#endif

}  // namespace sfx
