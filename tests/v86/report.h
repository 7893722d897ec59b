// The run's report, written to port E9h (Bochs copies it to its standard
// output). Every line starts with "V86: " and a word that says what it holds,
// so that the runner can tell it from the debugger's own lines.
#pragma once

#include <stdint.h>

namespace bed::report {

void begin(const char* tag);  // a new line: "V86: " and the tag
void text(const char* s);
void hex(uint32_t value, int digits);
void hex_bytes(const uint8_t* data, uint32_t count);
void end();  // the line's end

// Tagged lines of hex for a byte sequence, 64 bytes each (the first line
// always written, so that an empty sequence is seen too).
void hex_lines(const char* tag, const uint8_t* data, uint32_t count);

}  // namespace bed::report
