// The run-length layer of the method 10 encoder: turns the file's bytes into
// the byte string that the decoder's 0x90 run-length stage expands back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace codecs {

std::vector<uint8_t> lzw_rle_encode_runs(const uint8_t* data, size_t size);

}  // namespace codecs
