#include "fuzz_input.h"

namespace test_support {

FuzzInput parse_fuzz_input(const uint8_t* data, size_t size) {
  const uint8_t options = data[0];
  FuzzInput input{{}, MEMORY_WORK_FOLDER, (options & 16) ? 2 : 1, Bytes(data + 1, data + size), (options & 128) != 0};
  if (options & 1) input.arguments.push_back("/P");
  if (options & 2) input.arguments.push_back("/W");
  if (options & 4) input.arguments.push_back("/N");
  if (input.test_only) input.arguments.push_back("/T");
  if (options & 8) {
    input.arguments.push_back("OUT");
    input.destination += "\\OUT";
  }
  return input;
}

}  // namespace test_support
