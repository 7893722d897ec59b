// Whole-file reads and all-or-nothing writes for the kit builder.
#pragma once

#include <stdint.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace pack {

// The file's bytes; on failure an empty result and `error` set.
std::vector<uint8_t> read_whole_file(const std::filesystem::path& file, std::string& error);

// Writes `bytes` to a temporary file beside `file` and renames it into
// place, so `file` is either complete or untouched. Returns an error text,
// empty on success.
std::string write_whole_file(const std::filesystem::path& file, std::span<const uint8_t> bytes, bool executable);

}  // namespace pack
