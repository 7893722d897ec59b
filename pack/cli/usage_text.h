// The help texts of meldor-pack: the whole program's and each command's.
#pragma once

#include <string>

namespace pack {

// Every command with its options, and what holds for all of them.
std::string program_usage();

// One command's usage and options; empty for a name that is no command.
std::string command_usage(const std::string& command);

}  // namespace pack
