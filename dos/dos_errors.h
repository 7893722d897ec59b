// DOS error codes, as DOS returns them in AX with the carry flag set.
// Freestanding, so that the V86 test bed's DOS names them as the programs do.
#pragma once

#include <stdint.h>

namespace dos {

// DOS error codes that the programs, the host layer and the test bed name.
enum ErrorCode : uint16_t {
  ERROR_INVALID_FUNCTION = 1,
  ERROR_FILE_NOT_FOUND = 2,
  ERROR_PATH_NOT_FOUND = 3,
  ERROR_TOO_MANY_OPEN_FILES = 4,
  ERROR_ACCESS_DENIED = 5,
  ERROR_INVALID_HANDLE = 6,
  ERROR_MCB_DESTROYED = 7,
  ERROR_INSUFFICIENT_MEMORY = 8,
  ERROR_INVALID_BLOCK = 9,
  ERROR_INVALID_ACCESS = 12,
  ERROR_INVALID_DRIVE = 15,
  ERROR_NO_MORE_FILES = 18,
  ERROR_WRITE_PROTECT = 19,
  ERROR_GENERAL_FAILURE = 31,
  ERROR_FILE_EXISTS = 80,
};

}  // namespace dos
