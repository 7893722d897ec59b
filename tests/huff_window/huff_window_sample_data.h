// Test inputs: files of this machine read at run time (test_support's
// read_file), and made-up data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "test_files.h"

namespace huff_window_test {

using test_support::read_file;

// Bytes from a fixed-seed generator: `alphabet` distinct values, runs of up to `run` equal bytes.
std::vector<uint8_t> made_up(size_t size, unsigned alphabet, unsigned run, uint32_t seed);

// Real files for ratios and speed: a licence text, a program, a compressed file.
struct NamedFile {
  std::string name;
  std::vector<uint8_t> bytes;
};
// The files that can be read; the paths of the others go to `missing`.
std::vector<NamedFile> machine_files(std::vector<std::string>* missing = nullptr);

}  // namespace huff_window_test
