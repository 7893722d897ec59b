// What the extractor's own walk of an archive meets, seen from outside: the
// entries with their headers, comments and stored paths, the archive
// comments, and every damage with its file position. The walk runs on the
// emulated DOS machine over a file system in memory that holds the kit, with
// the extractor's buffers, so that nothing here can tell a kit otherwise
// than the extractor does.
#pragma once

#include <stdint.h>

#include <span>
#include <string>
#include <vector>

#include "sfx/archive_format.h"
#include "sfx/walk_damage.h"

namespace pack {

struct InspectedEntry {
  uint16_t number;  // from 1, in file order
  uint32_t header_pos;
  sfx::EntryHeader header;
  std::string name;         // the header's name up to its first zero
  std::string stored_path;  // the last path record of the entry, at most 79 bytes
  bool path_cut_short;      // that record's data is cut short by the end of the file
  std::vector<std::string> comments;
  // The entry's data as the extractor would read it (cut short when the
  // file ends early).
  std::span<const uint8_t> data;
};

struct DamageReport {
  sfx::WalkDamage kind;
  uint32_t pos;         // file position of the bad header's or cut record's first byte
  bool resynchronised;  // a header was found further on
  uint32_t skipped;     // bytes passed over up to it
  size_t before_entry;  // number of entries read when it was met
};

struct ArchiveInspection {
  std::vector<std::string> archive_comments;
  std::vector<InspectedEntry> entries;
  std::vector<DamageReport> damage;
};

// Walks the archive that starts at `archive_offset` in `file`. The entries'
// data are pieces of `file`.
ArchiveInspection inspect_archive(std::span<const uint8_t> file, uint32_t archive_offset);
// The same without a copy: the walk borrows the file's bytes and gives them
// back where they were.
ArchiveInspection inspect_archive(std::vector<uint8_t>& file, uint32_t archive_offset);

// The lines the extractor prints for a damage report; none for a record area
// without its closing record, which the extractor takes as it is.
std::vector<std::string> damage_lines(const DamageReport& damage);

// The damage in words, with its offset, e.g. "bad entry header at offset 40,
// 12 bytes skipped".
std::string damage_text(const DamageReport& damage);

// "entry header", "record header", "record cut short", "no closing record".
const char* damage_kind_name(sfx::WalkDamage kind);

}  // namespace pack
