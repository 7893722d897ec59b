#include "test_data.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pack::testing {

std::vector<uint8_t> vector_file(const std::string& name) {
  std::ifstream in(std::string(MELDOR_VECTORS_DIR) + "/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing vector file " + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> vector_expected_stdout(const std::string& case_name) {
  const std::vector<uint8_t> json = vector_file(case_name + ".json");
  const std::string text(json.begin(), json.end());
  const std::string key = "\"stdout_hex\": \"";
  const size_t start = text.find(key);
  if (start == std::string::npos) throw std::runtime_error("no stdout_hex in " + case_name);
  std::vector<uint8_t> bytes;
  for (size_t at = start + key.size(); text[at] != '"'; at += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(at, 2), nullptr, 16)));
  }
  return bytes;
}

}  // namespace pack::testing
