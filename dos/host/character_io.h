// The DOS character services on the host (keys, standard output, the
// screen) and the standard streams behind them.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace dos::host {

// Writes to a standard stream. Standard output on a terminal shows bytes
// 0x80 and above as their code page 437 characters; elsewhere the bytes go
// out unchanged. A captured console collects them instead.
//
// Standard output is held back and goes out in one piece before the
// program next reads a standard stream, waits for a key, writes to another
// stream or the screen, or ends, so that the user sees it whenever the
// program may make them wait; on a terminal also before the program reads
// or writes a file, which may keep the watching user waiting. Output to a
// file or pipe otherwise goes out in pieces of some kilobytes, as a C
// program's buffered stream does.
void write_standard(int fd, const uint8_t* data, size_t count);

void flush_standard_output();
// Before a read or write of a file that is no standard stream.
void flush_standard_output_before_file();

}  // namespace dos::host
