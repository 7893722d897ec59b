// SHA-256 of a byte string as 64 lower-case hex digits, to compare files with
// the acceptance cases.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

std::string sha256_hex(const std::vector<uint8_t>& data);

}  // namespace test_support
