// The JSON documents that list --json and test --json print, one per
// archive on a line of its own (JSON Lines), and the strings in them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pack/kit/kit_program.h"
#include "pack/kit/kit_reading.h"

namespace pack {

// Goes up by one whenever a field changes its meaning or goes away; fields
// are only ever added within a version.
constexpr int JSON_FORMAT_VERSION = 1;

// Host text (a file name as given) as a JSON string, quotes included.
std::string json_host_string(const std::string& text);

// Stored text as a JSON string, quotes included: bytes from 0x80 as the
// characters a DOS screen shows, control bytes as \u escapes.
std::string json_string(std::string_view cp437);

// What list shows of an archive; of one that could not be read or is no
// kit (archive.error set), the same keys with empty lists and the error.
void print_list_document(const std::string& path, const ArchiveFile& archive);

// An entry as test judged it.
struct EntryVerdict {
  const InspectedEntry* entry;
  std::string problem;  // empty when the entry is sound
};

// A file of a floppy set that came in parts, and how its parts join.
struct JoinVerdict {
  std::string name;
  size_t parts;
  std::string problem;  // empty when the joined parts are the file
};

// What test found; `error` says why an archive could not be read or is no
// kit (the lists then empty), empty when it was read.
void print_test_document(const std::string& path, const ArchiveInspection& scan, const std::vector<EntryVerdict>& verdicts,
                         const std::vector<JoinVerdict>& joins, bool sound, const std::string& error = {},
                         const ProgramCheck& program = {});

}  // namespace pack
