// Forward byte copies between the blocks that FS and GS are bound to. Each
// byte is written before the next is read, so a copy that overlaps its own
// source ahead repeats it, as a match needs. The DOS program copies with one
// `rep movsb`.
#pragma once

#include <stdint.h>

#include "dos/far_pointer.h"

namespace codecs {

#if defined(MELDOR_DOS16)
// The segment that register S holds.
template <dos::SegmentRegister S>
inline uint16_t bound_segment() {
  uint16_t segment;
  if constexpr (S == dos::FS) {
    asm volatile("movw %%fs, %0" : "=r"(segment));
  } else {
    asm volatile("movw %%gs, %0" : "=r"(segment));
  }
  return segment;
}
#endif

template <dos::SegmentRegister To, dos::SegmentRegister From>
inline void copy_forward(dos::SegPtr<uint8_t, To> to, dos::SegPtr<const uint8_t, From> from, uint16_t count) {
#if defined(MELDOR_DOS16)
  auto source = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(from.operator->()));
  auto destination = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(to.operator->()));
  // DS and ES are the program's own again afterwards, as the compiler expects.
  asm volatile(
      "pushw %%ds\n\t"
      "movw %[to], %%es\n\t"
      "movw %[from], %%ds\n\t"
      "rep movsb\n\t"
      "popw %%ds\n\t"
      "pushw %%ds\n\t"
      "popw %%es"
      : "+S"(source), "+D"(destination), "+c"(count)
      : [to] "r"(bound_segment<To>()), [from] "r"(bound_segment<From>())
      : "memory");
#else
  while (count--) *to++ = *from++;
#endif
}

}  // namespace codecs
