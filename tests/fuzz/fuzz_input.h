// An input of the extractor's fuzzer: an options byte, then the archive.
// The options byte picks the switches, a destination, and whether the
// archive is extracted twice over the same disk (the second time every file
// it wrote exists); its top bit makes the runs tests (/T). The differential check against DOS reads the same
// inputs the same way.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "archive_builder.h"
#include "memory_sfx_run.h"

namespace test_support {

struct FuzzInput {
  std::vector<std::string> arguments;
  std::string destination;  // the folder the files go to, from the root (a MemorySfxRun's disk)
  int passes;
  Bytes archive;
  bool test_only;  // /T: the runs must leave the disk as it was
};

// The keys the extractor reads; once they are used up, every key is 'N'.
constexpr char FUZZ_KEYS[] = "yYnN";
// The disk takes this much more than the own file, in clusters of 512
// bytes; damaged sizes may ask for much more.
constexpr uint64_t FUZZ_DISK_BYTES = 256 * 1024;

// `size` must be at least 1.
FuzzInput parse_fuzz_input(const uint8_t* data, size_t size);

}  // namespace test_support
