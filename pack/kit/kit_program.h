// The program a kit is built on: MELDOR.EXE carried inside meldor-pack, the
// host meldor or a file, checked before anything is packed, and its image
// fields, which tell it where its archive starts and what it applies by
// default.
#pragma once

#include <stdint.h>

#include <span>
#include <string>
#include <vector>

namespace pack {

// The DOS self-extractor program, MELDOR.EXE, that the build made and put
// inside meldor-pack, so that a DOS kit needs no file beside the tool.

// Empty when the build had no DOS compiler.
std::span<const uint8_t> embedded_dos_stub();

// The program a kit is built on, found and checked before anything is
// packed.
enum class StubKind {
  DOS,   // MELDOR.EXE, carried inside meldor-pack (the default)
  HOST,  // the host meldor (--host)
  FILE,  // a program named with --stub
  NONE,  // a bare archive (--raw)
};

struct StubProgram {
  std::vector<uint8_t> bytes;  // empty for a bare archive
  std::string error;           // empty when the program is usable
};

// The program of `kind` (`file` for StubKind::FILE) with its image fields
// checked; the host meldor is looked for beside the running meldor-pack,
// then where an installation puts it.
StubProgram load_stub(StubKind kind, const std::string& file);

// A stub program ready to be followed by a raw archive: archive_offset in
// its image fields set to the stub's size, and the kit's default switches
// and destination put in.

// What a kit applies when the user's command line does not say otherwise.
struct KitDefaults {
  uint8_t switches = 0;     // SWITCH_ bits, applied before the command line's
  std::string destination;  // as the extractor stores a typed one, '\' at the end; empty for none
  uint8_t declined_level = 0;  // the exit level of a declined "Continue?"
};

struct JoinedProgram {
  std::vector<uint8_t> bytes;
  std::string error;  // empty on success
};

// The stub's bytes with its fields filled in: the archive starts right after
// them, and `defaults` go in. A stub made before default switches, a default
// destination or a declined level of its own is refused when `defaults` ask
// for them.
JoinedProgram patched_stub(std::span<const uint8_t> stub, const KitDefaults& defaults);

// The switches as typed: "/W /P /N", or those of them set; "" for none.
std::string switches_text(uint8_t switches);

// How a kit's program compares with the MELDOR.EXE this meldor-pack carries,
// its fields filled in as the kit's.
struct ProgramCheck {
  enum Kind {
    NONE,     // a bare archive: no program
    CARRIED,  // that MELDOR.EXE, byte for byte
    CHANGED,  // that MELDOR.EXE with bytes changed: damage
    UNKNOWN,  // another program (another build, the host meldor, a --stub), not checked
  };
  Kind kind = NONE;
  size_t changed_bytes = 0;  // of CHANGED
  size_t first_changed = 0;  // its offset in the file
};

// `program` is the kit's bytes before its archive, `defaults` those stored
// in it. A program of MELDOR.EXE's size that differs from it in fewer than
// one byte of 16 is taken as MELDOR.EXE changed; one that differs more, as
// another program.
ProgramCheck check_kit_program(std::span<const uint8_t> program, const KitDefaults& defaults);

// The defaults stored in the image fields at `fields_pos` of `program`.
KitDefaults stored_defaults(std::span<const uint8_t> program, size_t fields_pos);

}  // namespace pack
