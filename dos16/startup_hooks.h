// What the start-up code leaves for the rest of the program, and what it
// calls before program_main() when the program has it.
#pragma once

namespace dos16 {

// Makes far pointers reach all of conventional memory (far_memory.cpp);
// false when the processor runs under a memory manager and cannot.
bool prepare_far_memory() __attribute__((weak));

// Gives the data and stack segment registers their 4 GB limits again, after
// a DOS call that may have passed through protected mode (far_memory.cpp).
void widen_segment_limits() __attribute__((weak));

}  // namespace dos16

// The segment of the program segment prefix, saved at the program's entry.
extern "C" uint16_t dos16_psp_segment;
