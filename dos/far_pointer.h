// Access to DOS memory blocks by segment number.
//
// The core reaches the three memory blocks it allocates (decoder state, input
// buffer, output buffer) only through far_pointer(), so that each platform can
// decide how a segment:offset pair becomes an address. DOS_FAR qualifies every
// pointer into such a block; it is empty on the host.
#pragma once

#include <stdint.h>

#ifndef DOS_FAR
#define DOS_FAR
#endif

namespace dos {

// Pointer to byte `offset` of the memory that starts at paragraph `segment`.
uint8_t DOS_FAR* far_pointer(uint16_t segment, uint16_t offset = 0);

// The same memory seen as a record of type T.
template <typename T>
T DOS_FAR* far_record(uint16_t segment) {
  return reinterpret_cast<T DOS_FAR*>(far_pointer(segment, 0));
}

// A far pointer to data of the program's own segment (its stack and
// globals): template <typename T> T DOS_FAR* far_from_near(T* near_data),
// defined by the platform's header below.

}  // namespace dos

#if defined(MELDOR_DOS16)
#include "dos16/far_pointer_dos16.h"
#else
#include "dos/host/far_pointer_host.h"
#endif
