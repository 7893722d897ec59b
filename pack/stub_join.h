// A stub program ready to be followed by a raw archive: archive_offset in
// its image fields set to the stub's size, and the kit's default switches
// put in.
#pragma once

#include <stdint.h>

#include <span>
#include <string>
#include <vector>

namespace pack {

struct JoinedProgram {
  std::vector<uint8_t> bytes;
  std::string error;  // empty on success
};

// The stub's bytes with its fields filled in: the archive starts right after
// them, and `switches` (SWITCH_ bits) apply before the command line's. A
// stub made before default switches existed takes none.
JoinedProgram patched_stub(std::span<const uint8_t> stub, uint8_t switches);

}  // namespace pack
