// A file larger than a floppy volume, carried as parts: each a whole entry
// of its own, packed on its own and checked by its own CRC, named so that
// neither a user nor an older program takes it for the file, and joined
// into the file once every part is in.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <set>
#include <span>
#include <string>
#include <vector>

#include "codecs/encoders/encoders.h"
#include "pack/kit/archive_writer.h"
#include "pack/kit/methods.h"

namespace pack {

// The most parts a file is split into: their names number them .$01 to .$99.
constexpr size_t MAX_PARTS = 99;

// A spanned file: where it stands, its name and its parts' names, which are
// `base` with the extensions .$01, .$02, ...
struct SpannedFile {
  std::string stored_path;  // "" or ending in a backslash
  std::string name;
  std::string base;  // at most 8 characters
  size_t parts = 0;
};

// "MUSIC.$01" for part 1 of base MUSIC.
std::string part_name(const std::string& base, size_t number);
// The two work files of the join, which hold the parts joined so far:
// MUSIC.$00 and MUSIC.$$$.
std::string work_name(const std::string& base, bool second);

// What a part's RECORD_PART says.
struct PartRecord {
  size_t number = 0;  // from 1
  size_t count = 0;
  uint32_t whole_size = 0;
  uint16_t whole_crc = 0;
  std::string name;  // the whole file's
};
std::string part_record_data(const PartRecord& part);
// False when `data` is no part record.
bool read_part_record(std::span<const uint8_t> data, PartRecord& part);

struct SplitEntry {
  SpannedFile file;
  std::vector<KitEntry> parts;
  std::string error;  // empty on success
};

// `entry` in parts of at most `room` bytes each (header and records
// included): its data expanded and cut into pieces that, packed with
// `method` and `effort` as a file of their own, fit. `taken` holds the
// names, in capitals, that the entries in the entry's folder already have
// (and the names other spanned files' parts take there): the parts' base is
// the file's own name before its dot unless that clashes, then a shorter
// one with ~ and a digit.
SplitEntry split_entry(const KitEntry& entry, uint64_t room, MethodRequest method, codecs::Effort effort,
                       const std::set<std::string>& taken);

}  // namespace pack
