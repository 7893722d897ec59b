// DOS path names on the host file system, and host errors as DOS codes:
// the host back end's side of the names.
#pragma once

#include <stdint.h>
#include <sys/stat.h>

#include <string>

#include "dos/host/directory_cache.h"

namespace dos::host {

struct HostPath {
  std::string path;       // the host path
  std::string directory;  // the host folder that holds it: empty for the current one, else ending in a slash
  std::string name;       // its name in that folder; empty when the path names a folder by "." or the root
  bool last_is_link;      // the last component is a symbolic link
  bool through_link;      // a component before it is one
  bool absent;            // its folder was read and holds no such name
  bool has_status;        // `status` is the last component's own, taken on the way
  struct stat status;
};

// `dos_path` comes as dos_path() gives it: a host path, which starts with a
// slash and is taken as it stands, or components in DOS form joined by
// backslashes, each looked up case-blind, as on DOS, among the host names
// that are DOS names. One that does not exist keeps its DOS form, so that
// new files get the name DOS would give them.
HostPath host_path(const std::string& dos_path, DirectoryCache& folders);

// The DOS error code a DOS program would see for the host error `error_number`
// of an operation on `path`.
uint16_t dos_error(int error_number, const std::string& path);

}  // namespace dos::host
