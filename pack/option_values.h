// Options that carry a value, as "--name VALUE" or "--name=VALUE".
#pragma once

#include <string>
#include <string_view>

#include "pack/commands.h"

namespace pack {

enum class OptionMatch { NOT_THIS, TAKEN, MISSING_VALUE };

// Tests args[at] against the option `name`; on a match puts its value in
// `value` and moves `at` past what it used.
OptionMatch take_option_value(const Arguments& args, size_t& at, std::string_view name, std::string& value);

// Reports a mistake in the command line; returns the usage exit code.
int usage_error(const std::string& text);

}  // namespace pack
