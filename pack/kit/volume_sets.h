// A floppy set read as one kit: given its batch file or any of its volumes,
// every volume in turn, with what each holds, and the files that came in
// parts put back together.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "pack/kit/kit_reading.h"

namespace pack {

// `path` as open_archive reads it; when it names the batch file of a set
// (SETUP.BAT) or a volume of one (SETUP2.EXE), the whole set found beside
// it: the volumes' entries in turn, each naming its volume, their damage
// named by its volume, volume 1's comment and defaults, and as damage too a
// volume that is missing or of another set and a part of a file that no
// volume holds.
ArchiveFile open_kit(const std::string& path);

// A file of a set in parts, the parts in order.
struct JoinedFile {
  std::string stored_path;
  std::string name;
  uint32_t size;
  uint16_t crc;
  std::vector<const InspectedEntry*> parts;
};

// The files that came in parts and every part of which is there.
std::vector<JoinedFile> joined_files(const ArchiveInspection& scan);

// The file as the parts give it, checked against its size and CRC.
CheckedEntry check_joined(const JoinedFile& file);

}  // namespace pack
