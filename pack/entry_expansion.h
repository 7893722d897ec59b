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
  DECODER_FAULT,  // the decoder stalled
  TOO_LONG,       // the data expands to more than the size limit
};

struct Expansion {
  ExpansionStatus status;
  std::vector<uint8_t> bytes;
  uint16_t crc;
};

// Stops as soon as the output passes `size_limit` bytes, so that no data
// can make it hold more.
Expansion expand_entry(uint8_t method, std::span<const uint8_t> compressed, uint32_t size_limit);

// True when `compressed` expands with `method` to exactly `expected`. The
// output is compared piece by piece as the decoder writes it, so no copy of
// it is made, and the decoder is stopped as soon as it writes more.
bool expands_to(uint8_t method, std::span<const uint8_t> compressed, std::span<const uint8_t> expected);

}  // namespace pack
