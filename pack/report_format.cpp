#include "pack/report_format.h"

#include <cstdio>

#include "sfx/archive_format.h"

namespace pack {

std::string method_text(uint8_t method) {
  if (method == sfx::METHOD_STORED) return "stored";
  if (method == sfx::METHOD_LZW_RLE || method == sfx::METHOD_HUFF_WINDOW) return std::to_string(method);
  return "type " + std::to_string(method);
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
