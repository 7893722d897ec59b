// Files of the acceptance vectors, read for the kit builder's tests.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace pack::testing {

std::vector<uint8_t> vector_file(const std::string& name);

// The bytes of the expected standard output of a vector case.
std::vector<uint8_t> vector_expected_stdout(const std::string& case_name);

}  // namespace pack::testing
