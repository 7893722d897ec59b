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
  uint16_t ds;  // DS for the call; DS and ES of the program are restored after it
  uint16_t es;  // ES for the call and as DOS left it
  bool carry;
};

// One copy for all services (kept out of line: the call sequence is longer
// than a call). After the call the segment limits are widened again where
// the program uses far memory.
void int21(Registers& r);

// Registers for a call that takes DS:DX, pointing at `far_data`.
inline Registers with_ds_dx(uint16_t ax, const volatile void* far_data) {
  const uint32_t linear = dos::linear_address(far_data);
  Registers r{};
  r.ax = ax;
  r.ds = static_cast<uint16_t>(linear >> 4);
  r.dx = static_cast<uint16_t>(linear & 0xF);
  return r;
}

}  // namespace dos16
