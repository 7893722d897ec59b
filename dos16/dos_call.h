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
// than a call).
void int21(Registers& r);

// Registers for a call that takes DS:DX, pointing at `far_data`.
template <typename T>
inline Registers with_ds_dx(uint16_t ax, dos::FarPtr<T> far_data) {
  Registers r{};
  r.ax = ax;
  r.ds = far_data.segment();
  r.dx = far_data.offset();
  return r;
}

}  // namespace dos16
