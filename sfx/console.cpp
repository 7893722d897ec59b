#include "sfx/console.h"

#include "dos/services.h"
#include "sfx/exit_level.h"

namespace sfx {

const char LINE_END[] = "\r\n";

namespace {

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

void format_decimal(uint32_t value, char* buffer) {
  uint16_t last = 0;  // index of the last digit
  for (uint32_t rest = value; rest >= 10; rest /= 10) ++last;
  buffer[last + 1] = 0;
  do {
    buffer[last] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (last-- != 0);
}

void console_write_decimal(uint32_t value) {
  char digits[DECIMAL_BUFFER_SIZE];
  format_decimal(value, digits);
  console_write(digits);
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
  console_write_line("Warning!  Encountered bad archive header!");
  raise_exit_level(EXIT_ENTRY_FAILED);
}

void report_skipped(uint32_t bytes) {
  console_write("Skipped ");
  console_write_decimal(bytes);
  console_write_line(" bytes.");
}

uint8_t ask_yes_no() {
  console_write(" [Y/N]:");
  uint8_t answer;
  for (;;) {
    const uint8_t key = dos::read_char_echo();
    if (key == 'Y' || key == 'y') {
      answer = 1;
      break;
    }
    if (key == 'N' || key == 'n') {
      answer = 0;
      break;
    }
  }
  console_write(LINE_END);
  return answer;
}

}  // namespace sfx
