// A stub program ready to be followed by a raw archive: archive_offset in
// its image fields set to the stub's size, and the kit's default switches
// and destination put in.
#pragma once

#include <stdint.h>

#include <span>
#include <string>
#include <vector>

namespace pack {

// What a kit applies when the user's command line does not say otherwise.
struct KitDefaults {
  uint8_t switches = 0;     // SWITCH_ bits, applied before the command line's
  std::string destination;  // as the extractor stores a typed one, '\' at the end; empty for none
};

struct JoinedProgram {
  std::vector<uint8_t> bytes;
  std::string error;  // empty on success
};

// The stub's bytes with its fields filled in: the archive starts right after
// them, and `defaults` go in. A stub made before default switches, or before
// a default destination, is refused when `defaults` ask for them.
JoinedProgram patched_stub(std::span<const uint8_t> stub, const KitDefaults& defaults);

// The switches as typed: "/W /P /N", or those of them set; "" for none.
std::string switches_text(uint8_t switches);

// The defaults stored in the image fields at `fields_pos` of `program`.
KitDefaults stored_defaults(std::span<const uint8_t> program, size_t fields_pos);

}  // namespace pack
