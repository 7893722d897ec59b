// The program a kit is built on, found and checked before anything is
// packed.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "pack/create_options.h"

namespace pack {

struct StubProgram {
  std::vector<uint8_t> bytes;  // empty for a bare archive
  std::string error;           // empty when the program is usable
};

// The program of `kind` (`file` for StubKind::FILE) with its image fields
// checked; the host meldor is looked for beside the running meldor-pack,
// then where an installation puts it.
StubProgram load_stub(StubKind kind, const std::string& file);

}  // namespace pack
