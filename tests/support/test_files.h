// Bytes and files for the tests: a text's bytes, a file read whole, bytes
// of a fixed pattern, and a scratch folder on the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

using Bytes = std::vector<uint8_t>;

Bytes bytes_of(std::string_view text);

// The file's bytes; empty when it cannot be read.
Bytes read_file(const std::filesystem::path& path);

// Bytes that look random, of no use to a compressor, and are the same on
// every run; `seed` picks one of many such sequences.
Bytes pattern_bytes(size_t size, uint32_t seed = 1);

// A new empty folder of the host's, removed with everything in it when the
// object goes, read-only files and folders included.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix = "meldor-test");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace test_support
