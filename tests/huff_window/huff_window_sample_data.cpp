#include "huff_window_sample_data.h"

#include <random>

namespace huff_window_test {

std::vector<uint8_t> made_up(size_t size, unsigned alphabet, unsigned run, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes;
  while (bytes.size() < size) {
    uint8_t value = static_cast<uint8_t>(random() % alphabet);
    for (auto n = static_cast<unsigned>(1 + random() % run); n > 0 && bytes.size() < size; --n) bytes.push_back(value);
  }
  return bytes;
}

std::vector<NamedFile> machine_files(std::vector<std::string>* missing) {
  std::vector<NamedFile> files;
  for (const char* path : {"/usr/share/common-licenses/GPL-3", "/usr/bin/ls", "/usr/bin/tar",
                           "/usr/share/doc/libc6/changelog.Debian.gz"}) {
    std::vector<uint8_t> bytes = read_file(path);
    if (!bytes.empty()) {
      files.push_back({path, std::move(bytes)});
    } else if (missing != nullptr) {
      missing->push_back(path);
    }
  }
  return files;
}

}  // namespace huff_window_test
