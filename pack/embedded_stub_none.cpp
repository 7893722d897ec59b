// A build without the DOS compiler carries no DOS program.
#include "pack/embedded_stub.h"

namespace pack {

std::span<const uint8_t> embedded_dos_stub() { return {}; }

}  // namespace pack
