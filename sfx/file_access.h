// Opening and reading files, each failure reported where it happens: the
// caller gets the result or a sentinel and reports nothing again.
#pragma once

#include <stdint.h>

#include "dos/far_pointer.h"

namespace sfx {

constexpr uint16_t ERROR_SHORT_WRITE = 101;  // a write that stored fewer bytes than asked
constexpr uint16_t OPEN_FAILED = 0xFFFF;
constexpr uint16_t READ_FAILED = 0xFFFF;  // no read asks for that many bytes

// The handle of an open or create, or OPEN_FAILED after "Could not open "
// and `name` (a file that could not be had: the entry failed) or the DOS
// error line.
uint16_t check_open_result(bool failed, uint16_t value, dos::FarPtr<const char> name);
uint16_t open_for_reading(dos::FarPtr<const char> name);
// Reads up to `count` bytes: the number read, or READ_FAILED after a DOS
// error, which has been reported.
uint16_t read_reported(uint16_t handle, dos::FarPtr<uint8_t> buffer, uint16_t count);

}  // namespace sfx
