// What DOS makes of a path name before it looks at any disk: the drive
// taken off, blanks dropped, each component put in its 8.3 form in
// capitals, "." and ".." (and longer runs of dots) resolved, and the names
// and lengths DOS refuses refused with the error DOS gives. Every back end
// of the host DOS layer gets names in this form only.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "dos/services.h"

namespace dos::host {

// DOS keeps at most this many characters of a path after its drive, both
// as given and as resolved (the zero makes 80 bytes).
constexpr size_t DOS_PATH_LIMIT = 79;

struct CanonicalPath {
  uint16_t error = 0;      // 0, or the DOS error code that the name alone causes
  char drive = 0;          // the drive letter in capitals, 0 when none was given
  bool from_root = false;  // starts with a backslash
  // Relative paths: the directories climbed above the starting one. At the
  // root there is nothing to climb and ".." stays there.
  uint16_t levels_up = 0;
  std::vector<std::string> components;  // in DOS form; the last is the file's
};

CanonicalPath canonical_dos_path(std::string_view path);

struct DosPath {
  uint16_t error;    // 0, or the DOS error code that the name alone causes
  std::string path;  // the canonical path, components joined by backslashes
};

// The path as the back ends get it: "\" first from the root, "..\" for each
// level climbed, "." for the current directory itself. A drive prefix such
// as C: names no drive on the host (error 15). A path that starts with a
// slash is a host path (the program's own file, as the host start-up names
// it) and passed on as it stands.
DosPath dos_path(FarPtr<const char> path);

}  // namespace dos::host
