// An archive file read from disk: its bytes, where the archive starts and
// what the extractor's walk finds in it.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "pack/archive_inspection.h"
#include "pack/stub_join.h"

namespace pack {

struct ArchiveFile {
  std::vector<uint8_t> bytes;
  uint32_t archive_offset = 0;
  KitDefaults defaults;  // what the kit's program applies unless told otherwise; none for a bare archive
  ArchiveInspection scan;
  std::string error;  // empty when the file was read and an archive found
};

// "-" reads the archive from standard input.
ArchiveFile open_archive(const std::string& path);

// The entry's stored path and name, as the extractor joins them.
std::string archive_name(const InspectedEntry& entry);

// The stored path and name as extract writes them, each component in the
// form DOS gives it, with `separator` between them; for an entry whose path
// extract refuses, the name as the extractor joins it.
std::string written_name(const InspectedEntry& entry, char separator = '\\');

}  // namespace pack
