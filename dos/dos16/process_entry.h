// What the process entry leaves for the rest of the program.
#pragma once

#include <stdint.h>

// The segment of the program segment prefix, saved at the program's entry.
extern "C" uint16_t dos16_psp_segment;
