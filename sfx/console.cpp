#include "sfx/console.h"

#include "dos/services.h"
#include "sfx/exit_level.h"

namespace sfx {

const char LINE_END[] = "\r\n";
const char BAD_HEADER_WARNING[] = "Warning!  Encountered bad archive header!";
const char SKIPPED_BEFORE_COUNT[] = "Skipped ";
const char SKIPPED_AFTER_COUNT[] = " bytes.";

namespace {

// Clears the bit that tells a small ASCII letter from its capital.
constexpr uint8_t CAPITAL_MASK = 0xDF;

// Rows of one code byte and a zero-terminated text; code 0 ends the table.
const char dos_error_table[] =
    "\x0F" "Invalid drive\0"
    "\x64" "Disk read error\0"
    "\x65" "Disk full or write error\0"
    "\x00" "Disk Error";

}  // namespace

void console_write_far(dos::FarPtr<const char> text) {
  while (*text != 0) {
    dos::write_char(static_cast<uint8_t>(*text));
    ++text;
  }
}

void console_write(const char* text) { console_write_far(text); }

void console_write_line(const char* text) {
  console_write(text);
  console_write(LINE_END);
}

const char* format_decimal(uint32_t value, char* buffer) {
  char* digit = buffer + DECIMAL_BUFFER_SIZE - 1;
  *digit = 0;
  do {
    *--digit = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return digit;
}

void console_write_decimal(uint32_t value) {
  char digits[DECIMAL_BUFFER_SIZE];
  console_write(format_decimal(value, digits));
}

void report_dos_error(uint16_t code) {
  raise_exit_level(EXIT_DOS_ERROR);
  const char* row = dos_error_table;
  const uint8_t wanted = static_cast<uint8_t>(code);
  while (static_cast<uint8_t>(row[0]) != wanted && row[0] != 0) {
    ++row;
    while (*row != 0) ++row;
    ++row;
  }
  console_write_line(row + 1);
}

void report_out_of_memory() {
  console_write_line("Insufficient Memory");
  raise_exit_level(EXIT_OUT_OF_MEMORY);
}

void report_bad_header() {
  console_write_line(BAD_HEADER_WARNING);
  raise_exit_level(EXIT_ENTRY_FAILED);
}

void report_skipped(uint32_t bytes) {
  console_write(SKIPPED_BEFORE_COUNT);
  console_write_decimal(bytes);
  console_write_line(SKIPPED_AFTER_COUNT);
}

uint8_t ask_yes_no() {
  console_write(" [Y/N]:");
  uint8_t key;
  do {
    key = dos::read_char_echo() & CAPITAL_MASK;  // y and n count as Y and N
  } while (key != 'Y' && key != 'N');
  console_write(LINE_END);
  return key == 'Y';
}

}  // namespace sfx
