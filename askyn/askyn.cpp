// askyn: the yes/no question of install batch files. Prints its words, waits
// for one key and ends with exit code 2 for Y and 3 for N (either case);
// every other key is echoed and ignored.
#include <stdint.h>

#include "dos/program_main.h"
#include "dos/services.h"

namespace {

constexpr int ANSWER_YES = 2;
constexpr int ANSWER_NO = 3;
constexpr int NO_ANSWER_YET = 5;

// Standard output goes out at once on a device (the console) and is kept
// until the exit otherwise, as a DOS C library's buffered stream does.
constexpr uint16_t OUTPUT_BUFFER_SIZE = 256;
uint8_t output_buffer[OUTPUT_BUFFER_SIZE];
uint16_t output_pending = 0;
bool output_unbuffered = false;

void flush_output() {
  dos::write_file(dos::STDOUT_HANDLE, output_buffer, output_pending);
  output_pending = 0;
}

void write_text(const char* text) {
  for (; *text != 0; ++text) {
    if (output_pending == OUTPUT_BUFFER_SIZE) flush_output();
    output_buffer[output_pending++] = static_cast<uint8_t>(*text);
  }
  if (output_unbuffered) flush_output();
}

int answer_for(uint8_t key) {
  if (key == 'y' || key == 'Y') return ANSWER_YES;
  if (key == 'n' || key == 'N') return ANSWER_NO;
  return NO_ANSWER_YET;
}

}  // namespace

int program_main(int argc, char** argv) {
  const dos::Result output_device = dos::get_device_information(dos::STDOUT_HANDLE);
  output_unbuffered = !output_device.failed && (output_device.value & dos::DEVICE_IS_DEVICE) != 0;

  write_text("\r\n");
  for (int i = 1; i < argc; ++i) {
    write_text(argv[i]);
    write_text(" ");
  }
  // Keys come from standard input (a redirected file supplies them); their
  // echo goes to the screen, whatever standard output is.
  int result = NO_ANSWER_YET;
  while (result == NO_ANSWER_YET) {
    const uint8_t key = dos::read_char_direct();
    dos::write_screen_char(key);
    result = answer_for(key);
  }
  flush_output();
  return result;
}
