// Test inputs: files of this machine read at run time, and made-up data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace huff_window_test {

// The file's bytes, empty when it cannot be read.
std::vector<uint8_t> read_file(const std::string& path);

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
