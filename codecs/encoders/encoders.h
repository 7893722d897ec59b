// Encoders for the kit builder and the tests (host only: they use the
// standard library). Each writes a stream that its decoder expands to
// exactly the given bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace codecs {

std::vector<uint8_t> lzw_rle_encode(const uint8_t* data, size_t size);
// How hard an encoder works for a smaller stream: BEST searches deeper for
// matches and re-parses for as long as the stream gets shorter.
enum class Effort { NORMAL, BEST };

// The most bytes of matches the method 11 encoder keeps from its first pass
// over a file for the others, about 7 for every byte of the file; a file
// whose matches take more has them found again in every pass.
constexpr size_t HUFF_WINDOW_KEPT_MATCHES = size_t{32} << 20;

std::vector<uint8_t> huff_window_encode(const uint8_t* data, size_t size, Effort effort = Effort::NORMAL);

}  // namespace codecs
