// Method 10's run-length stage: each byte of a string goes out as it is,
// but 0x90 escapes the byte after it: 0 stands for 0x90 itself, any other
// count for count - 1 more copies of the last byte written before.
#pragma once

#include <stdint.h>

#include "codecs/lzw_rle/step_vars.h"

namespace codecs {

// Writes the copies of a run that still fit; false when space ran out first.
inline bool lzw_write_run(LzwStepVars& v, OutputPtr<uint8_t>& out, OutputPtr<uint8_t> out_end) {
  uint16_t space = static_cast<uint16_t>(out_end - out);
  uint16_t count = v.run_left < space ? v.run_left : space;
  uint8_t byte = static_cast<uint8_t>(v.last_byte);
  v.run_left = static_cast<uint16_t>(v.run_left - count);
  while (count--) *out++ = byte;
  if (v.run_left != 0) return false;
  v.escape_pending = 0;
  return true;
}

// Passes one byte of a string through the stage, with space for at least one
// byte; false when a run is cut short by the end of the space (its last
// run_left copies still owed).
inline bool lzw_put_string_byte(LzwStepVars& v, uint8_t byte, OutputPtr<uint8_t>& out, OutputPtr<uint8_t> out_end) {
  if (v.escape_pending) {
    if (byte != 0) {
      v.run_left = static_cast<uint16_t>(byte - 1);
      return lzw_write_run(v, out, out_end);
    }
    *out++ = LZW_ESCAPE;
    v.escape_pending = 0;
  } else if (byte == LZW_ESCAPE) {
    v.escape_pending = 1;
  } else {
    *out++ = byte;
    v.last_byte = byte;
  }
  return true;
}

}  // namespace codecs
