#include "dos/services.h"
#include "sfx/console.h"
#include "sfx/exit_level.h"
#include "sfx/start_up.h"

namespace sfx {

namespace {

constexpr char CARRIAGE_RETURN = 0x0D;

const char USAGE[] =
    "Usage: [folder] [/W overwrite] [/P paths] [/N no pause] [/T test]\r\n"
    "Exit: 0 ok, 1 entry failed, 2 no memory, 7 DOS error\r\n";

bool is_blank(char c) { return static_cast<uint8_t>(c) <= 0x20; }

}  // namespace

bool parse_command_tail(char* destination) {
  // Read through GS: no DOS call comes before the parse ends.
  const dos::SegPtr<const char, dos::GS> tail =
      dos::bind<dos::GS>(dos::far_cast<const char>(dos::far_pointer(dos::get_psp(), dos::PSP_COMMAND_TAIL)));
  // The kit's own switches count as if typed before the command line's:
  // one bit each, in the order of the flags.
  uint8_t defaults = default_switches();
  opt_overwrite = defaults & 1;
  defaults >>= 1;
  opt_paths = defaults & 1;
  defaults >>= 1;
  opt_no_pause = defaults & 1;
  opt_test = 0;  // never stored in a kit
  // The kit's own destination, until the command line names one. A field
  // without its zero is taken whole, as meldor-pack reads it, and never read
  // past.
  const volatile char* stored = default_destination();
  uint16_t length = 0;
  for (char c; length < STORED_DESTINATION_SIZE && (c = stored[length]) != 0; ++length) destination[length] = c;
  uint16_t i = 0;
  for (;;) {
    char c = tail[i];
    if (c == CARRIAGE_RETURN) break;
    if (is_blank(c)) {
      ++i;
      continue;
    }
    if (c == '/') {
      ++i;
      char letter = tail[i];
      if (static_cast<uint8_t>(letter) >= 0x61) letter = static_cast<char>(letter - 0x20);
      if (letter == 'W') opt_overwrite = 1;
      if (letter == 'P') opt_paths = 1;
      if (letter == 'N') opt_no_pause = 1;
      if (letter == 'T') opt_test = 1;
      if (letter == '?') {
        console_write(USAGE);
        dos::exit_process(EXIT_CLEAN);
      }
      // Only the first letter of a switch word counts; a tab does not end it.
      while (tail[i] != ' ' && tail[i] != CARRIAGE_RETURN) ++i;
      continue;
    }
    // A destination word: the last one on the line wins. It is refused, not
    // cut, when it and the backslash it may need do not fit the buffer.
    uint16_t end = i;
    while (!is_blank(tail[end])) ++end;
    const char last = tail[end - 1];
    const bool needs_backslash = last != '\\' && last != ':';
    if (end - i + needs_backslash >= DESTINATION_SIZE) {
      console_write_line("Destination too long");
      return false;
    }
    for (length = 0; i < end; ++i) destination[length++] = tail[i];
    if (needs_backslash) destination[length++] = '\\';
  }
  destination[length] = 0;
  return true;
}

}  // namespace sfx
