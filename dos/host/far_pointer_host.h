// On the host, near and far data share one address space: every far type is
// a plain pointer and binding a segment register does nothing.
#pragma once

#include <stdint.h>

namespace dos {

enum SegmentRegister { FS, GS };

template <typename T>
using FarPtr = T*;

template <typename T, SegmentRegister S>
using SegPtr = T*;

template <SegmentRegister S, typename T>
inline T* bind(T* far) {
  return far;
}

template <typename U, typename T>
inline U* far_cast(T* far) {
  return reinterpret_cast<U*>(far);
}

// Into the emulated conventional memory.
uint8_t* far_pointer(uint16_t segment, uint16_t offset = 0);

}  // namespace dos
