#include "test_files.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace test_support {

namespace fs = std::filesystem;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes pattern_bytes(size_t size, uint32_t seed) {
  Bytes data(size);
  uint32_t x = seed;
  for (uint8_t& byte : data) {
    x = x * 1103515245u + 12345u;
    byte = static_cast<uint8_t>(x >> 16);
  }
  return data;
}

ScratchFolder::ScratchFolder(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + ".XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder from " + pattern);
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // A folder a test made read-only is opened again before it is walked.
  std::error_code error;
  std::error_code ignored;
  for (auto item = fs::recursive_directory_iterator(path_, error); !error && item != fs::recursive_directory_iterator();
       item.increment(error)) {
    if (!item->is_symlink()) fs::permissions(item->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

}  // namespace test_support
