// One entry expanded and checked against its header, as test and extract
// need it.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "pack/archive_scan.h"

namespace pack {

struct CheckedEntry {
  std::vector<uint8_t> bytes;  // the expanded data when sound
  std::string problem;         // empty when the entry is sound
};

CheckedEntry check_entry(const ScannedEntry& entry);

}  // namespace pack
