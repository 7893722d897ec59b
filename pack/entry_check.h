// One entry expanded and checked against its header, as test and extract
// need it.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "pack/archive_inspection.h"

namespace pack {

struct CheckedEntry {
  std::vector<uint8_t> bytes;  // the expanded data when sound
  std::string problem;         // empty when the entry is sound
};

CheckedEntry check_entry(const InspectedEntry& entry);

}  // namespace pack
