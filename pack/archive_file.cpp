#include "pack/archive_file.h"

#include "pack/archive_location.h"
#include "pack/file_io.h"

namespace pack {

ArchiveFile open_archive(const std::string& path) {
  ArchiveFile archive;
  archive.bytes = read_whole_file(path, archive.error);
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
  archive.scan = inspect_archive(archive.bytes, location.offset);
  return archive;
}

std::string archive_name(const InspectedEntry& entry) { return entry.stored_path + entry.name; }

}  // namespace pack
