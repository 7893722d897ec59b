#include "dos/host/character_io.h"

#include <errno.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "dos/cp437.h"
#include "dos/host/machine.h"
#include "dos/host/terminal.h"

namespace dos::host {

namespace {

constexpr uint8_t BELL = 0x07;
constexpr uint8_t BACKSPACE = 0x08;
constexpr uint8_t LINE_FEED = 0x0A;
constexpr uint8_t CARRIAGE_RETURN = 0x0D;
// Down one line in the same column, scrolling at the bottom.
constexpr const char* TERMINAL_INDEX = "\x1b" "D";
// End of input while a key is awaited answers the question with no.
constexpr uint8_t END_OF_INPUT_KEY = 'N';

// Pieces of at most 64 KB, a count that every C library's write() takes.
void write_all(int fd, const char* data, size_t count) {
  constexpr size_t PIECE = 1u << 16;
  while (count > 0) {
    const auto piece = static_cast<unsigned>(count < PIECE ? count : PIECE);
    const auto written = write(fd, data, piece);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    count -= static_cast<size_t>(written);
  }
}

// Standard output held back: a program that writes its messages and
// progress bar a character at a time would otherwise make a system call per
// character.
std::string& held_output() {
  static std::string held;
  return held;
}

// Enough to carry a whole line of progress at once.
constexpr size_t HELD_OUTPUT_LIMIT = 4096;

uint8_t next_key(bool break_checks) {
  flush_standard_output();
  Console& console = machine().console;
  int key = END_OF_INPUT;
  if (!console.captured) {
    key = read_input_byte(break_checks);
  } else if (console.next_key < console.keys.size()) {
    key = static_cast<uint8_t>(console.keys[console.next_key++]);
  }
  return key == END_OF_INPUT ? END_OF_INPUT_KEY : static_cast<uint8_t>(key);
}

}  // namespace

void write_standard(int fd, const uint8_t* data, size_t count) {
  Console& console = machine().console;
  if (console.captured) {
    console.output.append(reinterpret_cast<const char*>(data), count);
    return;
  }
  if (fd != STDOUT_FILENO) {
    flush_standard_output();
    write_all(fd, reinterpret_cast<const char*>(data), count);
    return;
  }
  std::string& held = held_output();
  if (!console.output_is_terminal) {
    held.append(reinterpret_cast<const char*>(data), count);
  } else {
    for (size_t i = 0; i < count; ++i) {
      if (data[i] >= 0x80) {
        held += cp437_glyph(data[i]);
      } else {
        held += static_cast<char>(data[i]);
      }
    }
  }
  if (held.size() >= HELD_OUTPUT_LIMIT) flush_standard_output();
}

void flush_standard_output() {
  std::string& held = held_output();
  write_all(STDOUT_FILENO, held.data(), held.size());
  held.clear();
}

void flush_standard_output_before_file() {
  if (machine().console.output_is_terminal) flush_standard_output();
}

}  // namespace dos::host

namespace dos {

using host::machine;

uint8_t read_char_echo() {
  const uint8_t key = host::next_key(true);
  write_char(key);
  host::flush_standard_output();
  return key;
}

void write_char(uint8_t c) { host::write_standard(STDOUT_FILENO, &c, 1); }

uint8_t read_char_direct() { return host::next_key(false); }

void write_screen_char(uint8_t c) {
  host::Console& console = machine().console;
  if (console.captured) {
    console.screen += static_cast<char>(c);
    return;
  }
  host::flush_standard_output();
  const int screen = host::screen_fd();
  if (screen < 0) return;
  const char* glyph = dos::cp437_glyph(c);
  if (c == host::LINE_FEED) {
    host::write_all(screen, host::TERMINAL_INDEX, 2);
  } else if (c == host::BELL || c == host::BACKSPACE || c == host::CARRIAGE_RETURN ||
             glyph == nullptr) {
    host::write_all(screen, reinterpret_cast<const char*>(&c), 1);
  } else {
    host::write_all(screen, glyph, std::strlen(glyph));
  }
}

}  // namespace dos
