// A build without the DOS compiler carries no DOS program.
#include "pack/kit/kit_program.h"

namespace pack {

std::span<const uint8_t> embedded_dos_stub() { return {}; }

}  // namespace pack
