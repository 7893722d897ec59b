// The help texts of meldor-pack: the whole program's and each command's.
#pragma once

#include <string>

#include "pack/cli/option_table.h"

namespace pack {

// Every command with its options, and what holds for all of them.
std::string program_usage();

// One command's usage and options.
std::string command_usage(Command command);

}  // namespace pack
