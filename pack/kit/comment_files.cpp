#include "pack/kit/comment_files.h"

#include <stdint.h>

#include <utility>

#include "pack/kit/texts.h"
#include "pack/platform/file_io.h"
#include "pack/platform/host_system.h"

namespace pack {

std::string read_comment_file(const std::string& file, CommentEncoding encoding, std::vector<std::string>& problems) {
  std::string error;
  // More than a DOS screen can page through is no comment.
  constexpr uint64_t COMMENT_LIMIT = 64 * 1024;
  const std::vector<uint8_t> bytes = read_whole_file(host_path(file), error, COMMENT_LIMIT);
  if (!error.empty()) {
    problems.push_back(error);
    return {};
  }
  std::string text(bytes.begin(), bytes.end());
  if (encoding == CommentEncoding::UTF8) {
    Cp437Text converted = cp437_from_utf8(text);
    for (const std::string& place : converted.errors) problems.push_back(file + ": " + place);
    text = std::move(converted.bytes);
  }
  return dos_comment_text(text);
}

}  // namespace pack
