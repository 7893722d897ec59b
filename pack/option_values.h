// The command-line conventions of every command: options that carry a value
// ("--name VALUE" or "--name=VALUE"), "--" ending the options, and usage
// errors.
#pragma once

#include <string>
#include <string_view>

#include "pack/commands.h"

namespace pack {

// The arguments before "--", where options stand, and those after it, which
// are positional even when they begin with '-'.
struct ArgumentParts {
  Arguments options;
  Arguments positional;
};
ArgumentParts split_at_end_of_options(const Arguments& args);

// An argument that names an option: it begins with '-' ("-" alone names a file).
bool is_option(const std::string& arg);

// True when --help or -h stands among the options.
bool asks_for_help(const Arguments& args);

enum class OptionMatch { NOT_THIS, TAKEN, MISSING_VALUE };

// Tests args[at] against the option `name`; on a match puts its value in
// `value` and moves `at` past what it used.
OptionMatch take_option_value(const Arguments& args, size_t& at, std::string_view name, std::string& value);

// The ARCHIVE arguments of a command, one or more, among `positional`;
// "-" (standard input) may stand once. Returns 0, or the usage exit code
// after reporting the mistake.
int take_archive_arguments(const Arguments& positional, const std::string& command, Arguments& archives);

// Reports a mistake in the command line; returns the usage exit code.
int usage_error(const std::string& text);

}  // namespace pack
