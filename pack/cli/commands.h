// The commands of meldor-pack. Each takes the arguments after its name and
// returns the process exit code.
#pragma once

#include <string>
#include <vector>

namespace pack {

using Arguments = std::vector<std::string>;

int run_create(const Arguments& args);
int run_list(const Arguments& args);
int run_test(const Arguments& args);
int run_extract(const Arguments& args);
int run_join(const Arguments& args);
int run_convert(const Arguments& args);

}  // namespace pack
