#include "dos/host/program_segment.h"

#include "dos/host/host_dos.h"

namespace dos::host {

namespace {
constexpr uint8_t DOS_VERSION_WITH_OWN_PATH = 3;
constexpr uint16_t OWN_PATH_STRING_COUNT = 1;
}  // namespace

std::optional<std::string> format_command_tail(const std::vector<std::string>& words) {
  std::string tail;
  for (const std::string& word : words) tail += " " + word;
  if (tail.size() > COMMAND_TAIL_LIMIT) return std::nullopt;
  return tail;
}

std::vector<uint8_t> environment_block(const std::vector<std::string>& strings,
                                       Version version, const std::string& own_path) {
  std::vector<uint8_t> block;
  for (const std::string& text : strings) {
    block.insert(block.end(), text.begin(), text.end());
    block.push_back(0);
  }
  block.push_back(0);
  if (version.major >= DOS_VERSION_WITH_OWN_PATH) {
    block.push_back(OWN_PATH_STRING_COUNT & 0xFF);
    block.push_back(OWN_PATH_STRING_COUNT >> 8);
    block.insert(block.end(), own_path.begin(), own_path.end());
    block.push_back(0);
  }
  return block;
}

std::vector<std::string> split_command_tail(const std::string& tail) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : tail + ' ') {
    if (c != ' ' && c != '\t') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

}  // namespace dos::host
