// Everything the extractor says to the user: texts, numbers, the yes/no
// question and the reports of DOS errors and memory shortage.
#pragma once

#include <stdint.h>

#include "dos/far_pointer.h"

namespace sfx {

constexpr uint16_t ERROR_SHORT_WRITE = 101;  // a write that stored fewer bytes than asked
constexpr uint16_t OPEN_FAILED = 0xFFFF;
constexpr uint16_t DECIMAL_BUFFER_SIZE = 11;

extern const char LINE_END[];

void console_write(dos::FarPtr<const char> text);
void console_write_line(dos::FarPtr<const char> text);
void format_decimal(uint32_t value, char* buffer);
void console_write_decimal(uint32_t value);
void report_dos_error(uint16_t code);
void report_out_of_memory();
uint16_t check_open_result(bool failed, uint16_t value, dos::FarPtr<const char> name);
uint16_t open_for_reading(dos::FarPtr<const char> name);
uint8_t ask_yes_no();

}  // namespace sfx
