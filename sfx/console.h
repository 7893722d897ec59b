// Everything the extractor says to the user: texts, numbers, the yes/no
// question and the reports of DOS errors, memory shortage and damage, which
// raise the exit level.
#pragma once

#include <stdint.h>

#include "dos/far_pointer.h"

namespace sfx {

constexpr uint16_t DECIMAL_BUFFER_SIZE = 11;

extern const char LINE_END[];

// The damage reports' texts, which meldor-pack's list shows as they are:
// the damaged-header warning, and "Skipped N bytes." in two parts.
extern const char BAD_HEADER_WARNING[];
extern const char SKIPPED_BEFORE_COUNT[];
extern const char SKIPPED_AFTER_COUNT[];

// Zero-terminated text from any segment: a comment in the input buffer, the
// program's path in the environment.
void console_write_far(dos::FarPtr<const char> text);
// The program's own texts, in its own segment (one conversion to a far
// pointer here rather than one at every call).
void console_write(const char* text);
void console_write_line(const char* text);
// The digits of `value`, zero-terminated, at the end of `buffer`
// (DECIMAL_BUFFER_SIZE bytes); returns the first digit.
const char* format_decimal(uint32_t value, char* buffer);
void console_write_decimal(uint32_t value);
void report_dos_error(uint16_t code);
void report_out_of_memory();
// The damaged-header warning; a damaged header may hide an entry, so the
// exit level becomes at least 1.
void report_bad_header();
// "Skipped N bytes." after a search for the next header.
void report_skipped(uint32_t bytes);
uint8_t ask_yes_no();

}  // namespace sfx
