// SHA-256 of a byte string, as lower-case hex.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace huff_window_test {

std::string sha256_hex(const std::vector<uint8_t>& bytes);

}  // namespace huff_window_test
