// The exit level: the process's exit code, kept in ctx.exit_level. It starts
// at EXIT_CLEAN and only ever rises, through raise_exit_level.
#pragma once

#include <stdint.h>

namespace sfx {

constexpr uint8_t EXIT_CLEAN = 0;
// An entry or a header failed: a CRC mismatch, a damaged header, a name
// refused, a file that could not be opened. The next entry is still tried.
constexpr uint8_t EXIT_ENTRY_FAILED = 1;
// Below this level the entry loop goes on; from it on the run ends.
constexpr uint8_t EXIT_OUT_OF_MEMORY = 2;
// The highest level: once a DOS error is reported the level never falls.
constexpr uint8_t EXIT_DOS_ERROR = 7;

// Raises the exit level to `level` unless it already stands higher.
void raise_exit_level(uint8_t level);

}  // namespace sfx
