#include "pack/archive_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pack/host_system.h"
#include "pack/archive_location.h"
#include "pack/dos_names.h"
#include "pack/file_io.h"

namespace pack {

namespace {

// A pipe cannot be read twice or seeked in, so the kit is read into memory,
// up to the most that an archive's 32-bit positions reach.
std::vector<uint8_t> read_standard_input(std::string& error) {
  constexpr uint64_t LIMIT = UINT32_MAX;
  std::vector<uint8_t> bytes;
  constexpr size_t PIECE = 1 << 20;
  for (;;) {
    const size_t had = bytes.size();
    bytes.resize(had + PIECE);
    const size_t got = std::fread(bytes.data() + had, 1, PIECE, stdin);
    bytes.resize(had + got);
    if (bytes.size() > LIMIT) {
      error = "standard input: more than the " + std::to_string(LIMIT) + " bytes an archive can hold";
      return {};
    }
    if (got < PIECE) break;
  }
  if (std::ferror(stdin)) {
    error = std::string("cannot read standard input: ") + std::strerror(errno);
    return {};
  }
  return bytes;
}

}  // namespace

ArchiveFile open_archive(const std::string& path) {
  ArchiveFile archive;
  archive.bytes = path == "-" ? read_standard_input(archive.error) : read_whole_file(host_path(path), archive.error);
  if (!archive.error.empty()) return archive;
  if (archive.bytes.size() > UINT32_MAX) {
    archive.error = path + ": too large for an archive";
    return archive;
  }
  const ArchiveLocation location = locate_archive(archive.bytes);
  if (!location.error.empty()) {
    archive.error = path + ": " + location.error;
    return archive;
  }
  archive.archive_offset = location.offset;
  if (location.fields_pos != NO_FIELDS) archive.defaults = stored_defaults(archive.bytes, location.fields_pos);
  archive.scan = inspect_archive(archive.bytes, location.offset);
  return archive;
}

std::string archive_name(const InspectedEntry& entry) { return entry.stored_path + entry.name; }

std::string written_name(const InspectedEntry& entry, char separator) {
  if (!unsafe_path_problem(entry.stored_path, entry.name).empty()) return archive_name(entry);
  std::string name;
  for (const std::string& component : dos_path_components(entry.stored_path, entry.name)) {
    if (!name.empty()) name += separator;
    name += component;
  }
  return name;
}

}  // namespace pack
