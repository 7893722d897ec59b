// Every option of every command in one table: its names, whether it takes a
// value and may be given more than once, the commands that take it and its
// help line. The table drives the parsing of every command line, the usage
// texts, and the check that the manual page tells the same options.
#pragma once

#include <stdint.h>

#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pack {

// The Windows build's command line: its users ask for help with /? as
// well, and it offers no --host, since it has no host extractor to join.
#ifdef _WIN32
constexpr bool WINDOWS_COMMAND_LINE = true;
#else
constexpr bool WINDOWS_COMMAND_LINE = false;
#endif

enum class Command : uint8_t { CREATE, LIST, TEST, EXTRACT, CONVERT, JOIN };

// The commands in the order the usage shows them.
constexpr Command COMMANDS[] = {Command::CREATE, Command::LIST,    Command::TEST,
                                Command::EXTRACT, Command::CONVERT, Command::JOIN};

// "create", "list", ...
std::string_view command_name(Command command);
// The command of that name; none for a word that names no command.
std::optional<Command> command_named(std::string_view name);

// A set of commands, one bit each.
using CommandSet = uint8_t;
constexpr CommandSet command_bit(Command command) { return static_cast<CommandSet>(1u << static_cast<unsigned>(command)); }
constexpr CommandSet EVERY_COMMAND = static_cast<CommandSet>((1u << std::size(COMMANDS)) - 1);

enum class Option : uint8_t {
  HELP,
  // create
  HOST, STUB, RAW, COMMENT, COMMENT_FILE, ENTRY_COMMENT, COMMENT_ENCODING, METHOD, BEST, SWITCHES, FLAT, DESTINATION, VOLUME_SIZE,
  DATE, EXCLUDE, KEEP_JUNK, JOBS,
  // list, test, extract and convert
  INCLUDE,
  // list and test
  WIDE, TSV, JSON,
  // extract
  FOLDER, OVERWRITE, NO_OVERWRITE, TO_STANDARD_OUTPUT, EACH, KEEP_FOLDERS, KEEP_DAMAGED,
  // convert
  FORMAT,
  // join
  OUTPUT,
  QUIET,
};

// One row of the table. An option whose help differs between commands has
// a row for each, with the same names and value.
struct OptionRow {
  Option option;
  std::string_view name;   // the long form, "--comment-file"
  char short_form;         // 'q' for -q; 0 for none
  std::string_view value;  // the value's name in the help ("FILE"); empty for an option that takes none
  bool repeatable;         // each use adds a value; else the last one counts
  CommandSet commands;
  std::string_view help;   // one sentence, without a line end
};

std::span<const OptionRow> option_table();

// The row of `option` for `command`; null when the command does not take it.
const OptionRow* option_spec(Option option, Command command);

// How the usage and the manual page write an option: "-j, --jobs N",
// "--stub FILE", "--best".
std::string option_label(const OptionRow& row);

}  // namespace pack
