#include "sfx/archive_format.h"

namespace sfx {

bool header_is_valid(const EntryHeader& header) {
  if (header.marker != ENTRY_MARKER) return false;
  if (header.method > METHOD_HIGHEST_VALID) return false;
  if (header.method == METHOD_END) return true;
  // The upper half of compressed_size, as a signed number, must not be negative.
  if (header.compressed_size[3] & 0x80) return false;
  return le16(header.original_size + 2) <= ORIGINAL_SIZE_HIGH_LIMIT;
}

}  // namespace sfx
