// Walks an archive the way the extractor does: the pre-pass to the end
// marker, then the entry walk in step with the extended records, with the
// same recovery from damaged headers, so that the entries, comments, paths
// and damage found here are exactly those the extractor meets.
#pragma once

#include <stdint.h>

#include <span>
#include <string>
#include <vector>

#include "sfx/archive_format.h"

namespace pack {

// Comment text is shown in pieces of this size (the extractor's input buffer
// less its terminating zero); a zero byte hides the rest of its piece.
constexpr uint32_t COMMENT_PIECE_SIZE = 65024 - 1;

struct ScannedEntry {
  uint16_t number;  // from 1, in file order
  uint32_t header_pos;
  sfx::EntryHeader header;
  std::string name;         // the header's name up to its first zero
  std::string stored_path;  // the last path record of the entry, at most 79 bytes
  std::vector<std::string> comments;
  // The entry's data as the extractor would read it (cut short when the
  // file ends early).
  std::span<const uint8_t> data;
};

struct Damage {
  bool in_records;      // an extended-record header, else an entry header
  uint32_t pos;         // file position of the bad header's first byte
  bool resynchronised;  // a header was found further on
  uint32_t skipped;     // bytes passed over up to it
  size_t before_entry;  // number of entries read when it was met
};

struct ArchiveScan {
  std::vector<std::string> archive_comments;
  std::vector<ScannedEntry> entries;
  std::vector<Damage> damage;
};

ArchiveScan scan_archive(std::span<const uint8_t> file, uint32_t archive_offset);

// The two lines the extractor prints for a damage report.
std::vector<std::string> damage_lines(const Damage& damage);

}  // namespace pack
