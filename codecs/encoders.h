// Encoders for the kit builder and the tests (host only: they use the
// standard library). Each writes a stream that its decoder expands to
// exactly the given bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace codecs {

std::vector<uint8_t> lzw_rle_encode(const uint8_t* data, size_t size);
std::vector<uint8_t> huff_window_encode(const uint8_t* data, size_t size);

}  // namespace codecs
