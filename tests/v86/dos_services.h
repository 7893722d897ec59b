// INT 21h: the functions the bed serves, split by area. Each serve_*
// function returns false when the function in AH is not its own.
#pragma once

#include "tests/v86/bed.h"

namespace bed {

// A function's result as DOS gives it: AX and the carry flag.
inline void succeed(Frame& f, uint16_t ax) {
  set_word(f.eax, ax);
  f.eflags &= ~FLAG_CARRY;
}
inline void fail(Frame& f, uint16_t error) {
  set_word(f.eax, error);
  f.eflags |= FLAG_CARRY;
}

// Files, directories and handles (dos_files.cpp).
bool serve_file_function(Frame& f);
// The next key of the run (keyboard or redirected standard input); when
// none is left, the program would wait for ever: the run ends.
uint8_t next_key(const Frame& f);
bool keys_left();
// Bytes the program wrote to the driver's device (EMMXXXX0).
uint32_t driver_bytes_written();
// Default disk transfer area, at PSP:80h; function 1Ah moves it.
void set_dta(uint16_t segment, uint16_t offset);
uint32_t current_dta();  // segment in the high word, offset in the low

}  // namespace bed
