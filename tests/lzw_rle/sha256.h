// SHA-256 of a byte string as 64 lower-case hex digits, to compare files with
// the acceptance cases.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lzw_rle_test {

std::string sha256_hex(const std::vector<uint8_t>& data);

}  // namespace lzw_rle_test
