// A command's arguments read through the option table: options with their
// values ("--name VALUE", "--name=VALUE", "-n VALUE"), "--" ending the
// options, and the positional arguments in the order given.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pack/cli/commands.h"
#include "pack/cli/option_table.h"

namespace pack {

struct GivenOption {
  Option option;
  std::string value;  // empty for an option that takes none
};

struct CommandLine {
  std::vector<GivenOption> options;  // in the order given
  // Those before "--" in their order, then every one after it, even one
  // that begins with '-' ("-" alone names standard input).
  Arguments positional;
  bool help = false;    // --help or -h (on Windows /? too) stands among the options, whatever else is wrong
  std::string mistake;  // the first one met; empty when the line was understood

  bool given(Option option) const;
};

CommandLine parse_command_line(Command command, const Arguments& args);

// The ARCHIVE arguments of a command, one or more, among `positional`;
// "-" (standard input) may stand once. Returns the mistake, empty when
// there is none.
std::string take_archive_arguments(const Arguments& positional, Command command, Arguments& archives);

}  // namespace pack
