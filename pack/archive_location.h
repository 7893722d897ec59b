// Where the archive starts inside a file: a raw archive, a self-extractor
// whose image fields carry the offset, or a DOS executable with the archive
// appended after the image its MZ header declares.
#pragma once

#include <stdint.h>

#include <span>
#include <string>
#include <vector>

namespace pack {

// Positions of the image fields in `image`, in file order: each a tag
// followed by archive_offset and a zero-terminated fallback name.
std::vector<size_t> find_image_fields(std::span<const uint8_t> image);

constexpr size_t NO_FIELDS = SIZE_MAX;

struct ArchiveLocation {
  uint32_t offset;
  std::string error;  // empty when the archive was found
  size_t fields_pos = NO_FIELDS;  // the image fields that gave the offset, if any
};

// In a self-extractor, the first fields whose archive_offset leads to a valid
// header give the archive; when none does, the first fields' offset stands.
ArchiveLocation locate_archive(std::span<const uint8_t> file);

}  // namespace pack
