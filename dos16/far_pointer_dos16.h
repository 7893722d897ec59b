// Far data in the DOS build.
//
// DOS_FAR is empty here as on the host: the start-up code of a program that
// uses far memory gives DS and ES a 4 GB limit (far_memory.cpp), so a plain
// 32-bit offset from the program's own segment reaches every DOS memory
// block, those below the program too (the offset then wraps around 4 GB).
// Near and far pointers are one type, and a near pointer is its own far
// pointer.
#pragma once

#include <stdint.h>

namespace dos {

// Linear address of the program's own segment (DS × 16).
inline uint32_t near_base() {
  uint16_t segment;
  asm("movw %%ds, %0" : "=r"(segment));
  return static_cast<uint32_t>(segment) << 4;
}

template <typename T>
inline T* far_from_near(T* near_data) {
  return near_data;
}

// Linear address of a far pointer, for handing it to DOS as segment:offset.
inline uint32_t linear_address(const volatile void* far_data) {
  return near_base() + reinterpret_cast<uint32_t>(far_data);
}

}  // namespace dos
