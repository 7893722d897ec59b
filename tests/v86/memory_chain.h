// DOS's memory arena in the program's conventional memory: a chain of
// memory control blocks (MCB: 'M', or 'Z' for the last; owner PSP, 0 when
// free; size in paragraphs) from FIRST_MCB up to the top of memory.
#pragma once

#include <stdint.h>

#include "tests/v86/run_image.h"

namespace bed {

constexpr uint16_t FIRST_MCB = 0x0100;

struct Allocation {
  uint16_t error;    // 0, 7 (chain destroyed), 8 (not enough memory) or 9 (no such block)
  uint16_t segment;  // the block's first paragraph after its MCB
  uint16_t largest;  // on error 8: the largest block that could be had
};

void init_memory_chain(uint16_t top);
// Function 48h (the run image tells the placement that DOS uses).
Allocation allocate(uint16_t paragraphs, uint16_t owner, Placement placement);
// The whole largest block, first fit, as the loader takes it for a program.
Allocation allocate_largest(uint16_t owner);
uint16_t block_paragraphs(uint16_t segment);
void set_block_owner(uint16_t segment, uint16_t owner);
// Function 49h.
Allocation release(uint16_t segment);
// Function 4Ah.
Allocation resize(uint16_t segment, uint16_t paragraphs);
// Every block, for the report; false when the chain is broken.
bool report_memory_chain();

}  // namespace bed
