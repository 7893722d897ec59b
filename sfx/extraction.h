// Turning the current entry into a file.
#pragma once

#include <stdint.h>

namespace sfx {

constexpr uint16_t OUTPUT_PATH_SIZE = 160;

// Out of line: the DOS build is smaller when the entry loop does not take
// it in.
[[gnu::noinline]] void extract_entry(const char* destination);

// Creates the file, making missing directories when DOS reports the path
// missing (the path is cut at each backslash for a moment). The handle, or
// OPEN_FAILED (reported).
uint16_t create_output_file(char* path);

}  // namespace sfx
