// How the DOS layer reads a path name before a back end sees it.
#pragma once

#include <stdint.h>

#include <string>

#include "dos/services.h"

namespace dos::host {

struct DosPath {
  uint16_t error;  // 0, or the DOS error code that the name alone causes
  std::string path;
};

// A drive prefix such as C: names no drive on the host (error 15).
DosPath dos_path(FarPtr<const char> path);

}  // namespace dos::host
