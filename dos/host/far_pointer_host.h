// On the host, near and far data share one address space.
#pragma once

namespace dos {

template <typename T>
inline T* far_from_near(T* near_data) {
  return near_data;
}

}  // namespace dos
