// The characters of code page 437, the DOS screen's character set, in UTF-8.
#pragma once

#include <stdint.h>

namespace dos {

// The UTF-8 text of the character that byte `c` shows on the DOS screen, or
// null for the printable ASCII bytes 0x20 to 0x7E, which stand for themselves.
const char* cp437_glyph(uint8_t c);

}  // namespace dos
