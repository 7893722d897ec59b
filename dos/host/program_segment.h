// The data DOS hands a program: the command tail of its program segment
// prefix and its environment block.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "dos/services.h"

namespace dos::host {

// The environment strings, each ended by a zero, then the zero of the empty
// string that closes the list; from DOS 3 on followed by the count word 1 and
// the zero-terminated path of the running program.
std::vector<uint8_t> environment_block(const std::vector<std::string>& strings,
                                       Version version, const std::string& own_path);

// The words of a command tail, split at blanks (spaces and tabs) as the
// start-up code of a DOS program splits them.
std::vector<std::string> split_command_tail(const std::string& tail);

}  // namespace dos::host
