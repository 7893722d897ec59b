// DOS path names on the host file system, and host errors as DOS codes:
// the host back end's side of the names.
#pragma once

#include <stdint.h>

#include <string>

namespace dos::host {

// Backslash and slash separate directories. A path that starts with a slash
// is a host path and taken as it stands. Other names are looked up component by
// component, case-blind as on DOS; a component that does not exist is kept
// as given, so that new files get the name the program chose.
std::string host_path(const char* dos_path);

// The DOS error code a DOS program would see for the host error `error_number`
// of an operation on `path`.
uint16_t dos_error(int error_number, const std::string& path);

}  // namespace dos::host
