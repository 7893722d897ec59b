// Method 10's host loop: codes read from a word of input at once and strings
// written straight to the output, while input and output space cannot run
// out within a code.
#pragma once

#include <stdint.h>

#include "codecs/lzw_rle/step_vars.h"

namespace codecs {

// The DOS program's 16 KB block has no room for the loop.
#if defined(MELDOR_DOS16)
constexpr bool LZW_FAST_LOOP = false;
#else
constexpr bool LZW_FAST_LOOP = true;
#endif

// The loop runs while a word of input is left (a code is at most 14 bits
// from any bit of its first byte) and room for a string of a chunk, the
// strings being copied in whole chunks.
constexpr uint16_t LZW_FAST_MIN_INPUT = 8;
constexpr uint16_t LZW_FAST_CHUNK = 16;

enum LzwFastEnd : uint16_t {
  LZW_FAST_AT_CODE,    // between codes: too little input or space left for the loop
  LZW_FAST_IN_STRING,  // a string too long for the space left waits on out_stack for the careful path
  LZW_FAST_COMPLETE,   // code 0 or a chain longer than the stack: the entry ends
};

// A step's position in its input and output.
struct LzwCursor {
  dos::FarPtr<const uint8_t> in;
  uint16_t in_left;
  OutputPtr<uint8_t> out;
  OutputPtr<uint8_t> out_end;
};

// Decodes codes from a code to read, none of its bits held; the variables
// and the cursor as the careful path takes them on.
LzwFastEnd lzw_fast_codes(LzwStepVars& v, StatePtr<LzwRleState> s, LzwCursor& cursor);

}  // namespace codecs
