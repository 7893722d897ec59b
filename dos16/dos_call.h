// One INT 21h call with the registers DOS reads and writes.
#pragma once

#include <stdint.h>

namespace dos16 {

struct Registers {
  uint16_t ax;
  uint16_t bx;
  uint16_t cx;
  uint16_t dx;
  bool carry;
};

// Inline at every use: the call itself is a few bytes, and the compiler keeps
// only the registers the service sets and reads. DOS keeps SI, DI, BP and the
// upper halves of the 32-bit registers.
[[gnu::always_inline]] inline void int21(Registers& r) {
  asm volatile("int $0x21"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "=@ccc"(r.carry)
               :
               : "memory");
}

// The same with DS = `ds` for the call (DS:DX addresses the service's data);
// the program's DS is restored after it. `ds` comes in a register: a memory
// operand could be addressed from SP, which the push moves.
[[gnu::always_inline]] inline void int21_with_ds(Registers& r, uint16_t ds) {
  asm volatile(
      "pushw %%ds\n\t"
      "movw %[ds], %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "=@ccc"(r.carry)
      : [ds] "r"(ds)
      : "memory");
}

}  // namespace dos16
