#include "dos16/dos_call.h"

namespace dos16 {

__attribute__((noinline)) void int21(Registers& r) {
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "movw %%si, %%ds\n\t"
      "movw %%di, %%es\n\t"
      "int $0x21\n\t"
      "movw %%es, %%di\n\t"
      "popw %%es\n\t"
      "popw %%ds"
      : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.ds), "+D"(r.es), "=@ccc"(r.carry)
      :
      : "memory");
}

}  // namespace dos16
