// Expands an entry's data in memory with the extractor's own decoders, fed
// the way the extractor feeds them, and computes the CRC of the result; or
// checks that the data expands to given bytes.
#pragma once

#include <stdint.h>

#include <span>
#include <vector>

namespace pack {

enum class ExpansionStatus {
  EXPANDED,     // `bytes` holds the output; compare `crc` with the header's
  UNSUPPORTED,  // a method other than stored, 10 or 11
  DECODER_FAULT,  // the decoder stalled or produced far more than any entry may hold
};

struct Expansion {
  ExpansionStatus status;
  std::vector<uint8_t> bytes;
  uint16_t crc;
};

Expansion expand_entry(uint8_t method, std::span<const uint8_t> compressed);

// True when `compressed` expands with `method` to exactly `expected`. The
// output is compared piece by piece as the decoder writes it, so no copy of
// it is made, and the decoder is stopped as soon as it writes more.
bool expands_to(uint8_t method, std::span<const uint8_t> compressed, std::span<const uint8_t> expected);

}  // namespace pack
