// Pieces of the JSON documents that list and test print, one document per
// archive on a line of its own (JSON Lines).
#pragma once

#include <stdint.h>

#include <string>

#include "pack/archive_inspection.h"

namespace pack {

// Goes up by one whenever a field changes its meaning or goes away; fields
// are only ever added within a version.
constexpr int JSON_FORMAT_VERSION = 1;

// Host text (a file name as given) as a JSON string, quotes included.
std::string json_host_string(const std::string& text);

// A method's name for scripts: "stored", "lzw_rle" (10), "huff_window"
// (11), or "unsupported" for one the extractor passes over.
const char* json_method_name(uint8_t method);

// The "damage" list of a walk.
std::string json_damage_list(const ArchiveInspection& scan);

// The document printed for an archive that could not be read or is no kit.
std::string json_error_document(const std::string& path, const std::string& error);

}  // namespace pack
