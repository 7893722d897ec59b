// Input helpers shared by the decoders.
#pragma once

#include <stdint.h>

#include "dos/far_pointer.h"

namespace codecs {

// Two input bytes, the first in the low half: one far access in the DOS
// program, two byte reads on the host (where a word read could be misaligned).
inline uint16_t input_word(dos::FarPtr<const uint8_t> at) {
#if defined(MELDOR_DOS16)
  return dos::far_cast<const uint16_t>(at)[0];
#else
  return static_cast<uint16_t>(at[0] | at[1] << 8);
#endif
}

}  // namespace codecs
