// The DOS self-extractor program, MELDOR.EXE, that the build made and put
// inside meldor-pack, so that a DOS kit needs no file beside the tool.
#pragma once

#include <stdint.h>

#include <span>

namespace pack {

// Empty when the build had no DOS compiler.
std::span<const uint8_t> embedded_dos_stub();

}  // namespace pack
