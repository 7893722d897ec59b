// One entry expanded and checked against its header, as test and extract
// need it.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "pack/archive_inspection.h"

namespace pack {

struct CheckedEntry {
  // The expanded data: when sound, and as expanded when only its CRC or its
  // size does not match the header (for extract --keep-damaged).
  std::vector<uint8_t> bytes;
  std::string problem;    // empty when the entry is sound
  bool expanded = false;  // the data expanded, whatever its CRC
};

CheckedEntry check_entry(const InspectedEntry& entry);

}  // namespace pack
