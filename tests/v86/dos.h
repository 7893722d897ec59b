// The software interrupts the program may call: INT 21h, INT 20h, INT 10h.
#pragma once

#include "tests/v86/bed.h"

namespace bed {

void serve_dos(Frame& f);
[[noreturn]] void serve_terminate(const Frame& f);
void serve_video(Frame& f);

}  // namespace bed
