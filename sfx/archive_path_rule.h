// The safety rule for the part of an output path that comes from the
// archive (stored path and entry name): every component is judged in the
// form DOS will give it, so that nothing the archive says can leave the
// destination, open a device or name something other than a file. Shared by
// the extractor and the kit builder's extract; freestanding.
#pragma once

#include <stdint.h>

namespace sfx {

enum PathVerdict : uint8_t {
  PATH_SAFE,
  PATH_ABSOLUTE,           // starts at a root
  PATH_SEPARATOR_IN_NAME,  // the entry name holds a directory separator
  PATH_NO_NAME,            // a component DOS reads as nothing, ".", ".." or more dots, or as an extension alone
  PATH_EXTRA_DOT,          // a component with two dots
  PATH_BAD_CHARACTER,      // a control byte or one of "*+,:;<=>?[]|
  PATH_DEVICE,             // a device name, with or without an extension
  PATH_BLANK,              // a blank in a component (some DOS versions cut a name before they drop blanks)
};

// A control byte, or a byte DOS refuses in a name, a wildcard or the plus:
// what no component from an archive may hold.
bool is_refused_character(char c);

// Judges `part`, zero-terminated, whose last component, from `name` on, is
// the entry name.
PathVerdict judge_archive_path(const char* part, const char* name);

}  // namespace sfx
