// Path arguments as the platform expands them: on Windows a name with '*'
// or '?' stands for the files and folders it matches (expand_path_argument
// in host_system.h). Only paths that are read are expanded; a name to be
// written is taken as it stands.
#pragma once

#include <string>
#include <string_view>

#include "pack/cli/commands.h"

namespace pack {

// Every argument's paths, in the order given; "-" (standard input) stands
// for itself. Returns the first argument's problem, empty when there is
// none.
std::string expand_path_arguments(const Arguments& arguments, Arguments& paths);

// create's INPUTs: as above, a DOSPATH=HOSTPATH input expanded in its
// HOSTPATH, each match placed under the same DOSPATH.
std::string expand_input_arguments(const Arguments& inputs, Arguments& paths);

// An argument that names one file: it becomes the one path it stands for;
// more than one is a mistake, which `rule` begins ("--stub takes one file").
std::string expand_single_path(std::string& argument, std::string_view rule);

}  // namespace pack
