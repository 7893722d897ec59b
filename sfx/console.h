// Everything the extractor says to the user: texts, numbers, the yes/no
// question and the reports of DOS errors and memory shortage.
#pragma once

#include <stdint.h>

#include "dos/far_pointer.h"

namespace sfx {

constexpr uint16_t ERROR_SHORT_WRITE = 101;  // a write that stored fewer bytes than asked
constexpr uint16_t OPEN_FAILED = 0xFFFF;
constexpr uint16_t READ_FAILED = 0xFFFF;  // no read asks for that many bytes
constexpr uint16_t DECIMAL_BUFFER_SIZE = 11;

extern const char LINE_END[];

// Zero-terminated text from any segment: a comment in the input buffer, the
// program's path in the environment.
void console_write_far(dos::FarPtr<const char> text);
// The program's own texts, in its own segment (one conversion to a far
// pointer here rather than one at every call).
void console_write(const char* text);
void console_write_line(const char* text);
void format_decimal(uint32_t value, char* buffer);
void console_write_decimal(uint32_t value);
void report_dos_error(uint16_t code);
void report_out_of_memory();
// The damaged-header warning; a damaged header may hide an entry, so the
// exit level becomes at least 1.
void report_bad_header();
uint16_t check_open_result(bool failed, uint16_t value, dos::FarPtr<const char> name);
uint16_t open_for_reading(dos::FarPtr<const char> name);
// Reads up to `count` bytes: the number read, or READ_FAILED after a DOS
// error, which has been reported.
uint16_t read_reported(uint16_t handle, dos::FarPtr<uint8_t> buffer, uint16_t count);
// "Skipped N bytes." after a search for the next header.
void report_skipped(uint32_t bytes);
uint8_t ask_yes_no();

}  // namespace sfx
