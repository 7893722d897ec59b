// Loads the run's program as DOS does for an MZ executable: environment
// block, program segment prefix, load image with its relocations, and the
// registers it starts with.
#pragma once

#include "tests/v86/bed.h"

namespace bed {

// Fills `frame` for the program's first instruction; on failure reports the
// run's end itself.
void load_program(Frame& frame);

// Segment of the running program's PSP (function 62h).
uint16_t program_psp();

}  // namespace bed
