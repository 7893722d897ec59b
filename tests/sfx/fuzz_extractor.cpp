// Feeds arbitrary archives to the whole extractor, in-process on the
// emulated machine. Whatever the archive holds, the run ends with one of the
// exit levels and writes nothing outside its working folder.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sfx_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the switches and whether a destination is given.
  const uint8_t options = data[0];
  std::vector<std::string> arguments;
  if (options & 1) arguments.push_back("/P");
  if (options & 2) arguments.push_back("/W");
  if (options & 4) arguments.push_back("/N");
  if (options & 8) arguments.push_back("OUT");

  test_support::SfxRun sfx;
  sfx.config.disk_free_bytes = 1u << 20;  // damaged sizes may ask for much more
  const auto outcome = sfx.run(test_support::Bytes(data + 1, data + size), arguments, "yYnN");
  const int level = outcome.exit_code;
  if (level != 0 && level != 1 && level != 2 && level != 7) std::abort();
  for (const auto& item : std::filesystem::directory_iterator(sfx.root())) {
    const auto name = item.path().filename();
    if (name != "work" && name != "SETUP.EXE") std::abort();
  }
  return 0;
}
