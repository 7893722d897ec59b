// The console side of the standard streams.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace dos::host {

// Writes to a standard stream at once. Standard output on a terminal shows
// bytes 0x80 and above as their code page 437 characters; elsewhere the bytes
// go out unchanged. A captured console collects them instead.
void write_standard(int fd, const uint8_t* data, size_t count);

}  // namespace dos::host
