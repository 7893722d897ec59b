#include "pack/report_format.h"

#include <cstdio>

#include "sfx/archive_format.h"

namespace pack {

std::string method_text(uint8_t method) {
  if (method == sfx::METHOD_STORED) return "stored";
  if (method == sfx::METHOD_LZW_RLE || method == sfx::METHOD_HUFF_WINDOW) return std::to_string(method);
  return "type " + std::to_string(method);
}

std::string printable(const std::string& text) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      shown += "\\x";
      shown += HEX[byte >> 4];
      shown += HEX[byte & 0x0F];
    }
  }
  return shown;
}

std::string ratio_text(uint64_t compressed, uint64_t original) {
  if (original == 0) return "100%";
  return std::to_string((compressed * 100 + original / 2) / original) + "%";
}

int fail(const std::string& text) {
  std::fprintf(stderr, "meldor-pack: %s\n", text.c_str());
  return EXIT_FAILED;
}

}  // namespace pack
