// One INT 21h call with the registers DOS reads and writes.
#pragma once

#include <stdint.h>

#include "dos/far_pointer.h"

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

// The same with DS:DX = `data` for the call; the program's DS is restored
// after it. The far pointer comes whole in EDX and is split through the
// stack (offset into DX, segment into DS), shorter than splitting it apart.
template <typename T>
[[gnu::always_inline]] inline void int21_with_data(Registers& r, dos::FarPtr<T> data) {
  uint32_t edx = data.dword();
  asm volatile(
      "pushw %%ds\n\t"
      "pushl %%edx\n\t"
      "popw %%dx\n\t"
      "popw %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(edx), "=@ccc"(r.carry)
      :
      : "memory");
  r.dx = static_cast<uint16_t>(edx);
}

}  // namespace dos16
