// Shows how the DOS services take path names, for comparing the host's DOS
// layer with DOS: reads a list of operations from standard input, one a line
// ("C path" create, "M path" make a directory, "O path" open, "D path"
// delete, "F path" find first, directories included), runs each and prints
// the line with its outcome: "ok", the name find-first found, or "error N".
// Built for DOS (NAMEPROB.EXE) and for the host (name_probe).
#include "dos/program_main.h"
#include "dos/services.h"

namespace {

constexpr uint16_t LIST_SIZE = 8192;
constexpr uint16_t DTA_NAME = 30;
uint8_t list[LIST_SIZE];

void say(const char* text) {
  uint16_t length = 0;
  while (text[length] != 0) ++length;
  dos::write_file(dos::STDOUT_HANDLE, reinterpret_cast<const uint8_t*>(text), length);
}

void say_number(uint16_t value) {
  char digits[6];
  char* at = digits + sizeof digits;
  *--at = 0;
  do {
    *--at = static_cast<char>('0' + value % 10);
    value = static_cast<uint16_t>(value / 10);
  } while (value != 0);
  say(at);
}

void report(dos::Result result) {
  if (!result.failed) {
    say("ok");
    return;
  }
  say("error ");
  say_number(result.value);
}

// Reports the outcome of an open or create and closes what it opened.
void report_and_close(dos::Result opened) {
  report(opened);
  if (!opened.failed) dos::close_file(opened.value);
}

void run(char operation, const char* path) {
  switch (operation) {
    case 'C': report_and_close(dos::create_file(path, dos::ATTR_NORMAL)); break;
    case 'O': report_and_close(dos::open_file(path, 0)); break;
    case 'M': report(dos::make_directory(path)); break;
    case 'D': report(dos::delete_file(path)); break;
    case 'F': {
      uint8_t dta[dos::FIND_DTA_SIZE];
      dos::set_dta(dta);
      const dos::Result found = dos::find_first(path, dos::ATTR_DIRECTORY);
      report(found);
      if (!found.failed) {
        say(" ");
        say(reinterpret_cast<const char*>(dta + DTA_NAME));
      }
      break;
    }
    default: say("unknown operation");
  }
}

}  // namespace

int program_main(int, char**) {
  const dos::Result got = dos::read_file(dos::STDIN_HANDLE, list, LIST_SIZE - 1);
  if (got.failed) return 1;
  list[got.value] = 0;
  char* line = reinterpret_cast<char*>(list);
  while (*line != 0) {
    char* end = line;
    while (*end != 0 && *end != '\r' && *end != '\n') ++end;
    const char after = *end;
    *end = 0;
    if (end - line >= 2) {
      say("[");
      say(line);
      say("] ");
      run(line[0], line + 2);
      say("\r\n");
    }
    line = after == 0 ? end : end + 1;
    while (*line == '\r' || *line == '\n') ++line;
  }
  return 0;
}
