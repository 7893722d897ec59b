// A fault of the program or of a test's machine set-up: report and stop
// rather than go on with memory or state that DOS would never have given.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "dos/host/character_io.h"

namespace dos::host {

template <typename... Args>
[[noreturn]] void fatal(const char* format, Args... args) {
  flush_standard_output();
  std::fprintf(stderr, "emulated DOS: ");
  std::fprintf(stderr, format, args...);
  std::fprintf(stderr, "\n");
  std::abort();
}

}  // namespace dos::host
