// DOS file attributes of host files: a file without write permission is a
// DOS read-only file, whoever runs the program (root included).
#pragma once

#include <stdint.h>
#include <sys/stat.h>

#include "dos/services.h"

namespace dos::host {

inline bool is_read_only(const struct stat& info) { return (info.st_mode & S_IWUSR) == 0; }

inline uint16_t dos_attributes(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return ATTR_DIRECTORY;
  return is_read_only(info) ? ATTR_ARCHIVE | ATTR_READ_ONLY : ATTR_ARCHIVE;
}

}  // namespace dos::host
