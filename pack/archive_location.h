// Where the archive starts inside a file: a raw archive, a self-extractor
// whose image fields carry the offset, or a DOS executable with the archive
// appended after the image its MZ header declares.
#pragma once

#include <stdint.h>

#include <optional>
#include <span>
#include <string>

namespace pack {

// Position of the image fields in `image`: the tag followed by
// archive_offset and a zero-terminated fallback name. nullopt when no such
// fields or more than one are found (`count` tells which).
std::optional<size_t> find_image_fields(std::span<const uint8_t> image, size_t* count = nullptr);

struct ArchiveLocation {
  uint32_t offset;
  std::string error;  // empty when the archive was found
};

ArchiveLocation locate_archive(std::span<const uint8_t> file);

}  // namespace pack
