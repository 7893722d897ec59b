/*
 * Turns command-line paths into host paths through expand_path_argument, whose returned text is
 * the problem, empty on success. The two list functions append to the caller's `paths` and stop at
 * the first problem, so matches found before it stay in the list.
 */
#include "pack/cli/path_arguments.h"

#include <vector>

#include "pack/platform/host_system.h"

namespace pack {

std::string expand_path_arguments(const Arguments& arguments, Arguments& paths) {
  for (const std::string& argument : arguments) {
    if (argument == "-") {
      paths.push_back(argument);
    } else if (std::string problem = expand_path_argument(argument, paths); !problem.empty()) {
      return problem;
    }
  }
  return {};
}

std::string expand_input_arguments(const Arguments& inputs, Arguments& paths) {
  for (const std::string& input : inputs) {
    // The first '=' splits: A=b=c gives the place "A=" and the host path "b=c". Without one, the
    // place is empty and the whole input is expanded.
    const size_t equals = input.find('=');
    const std::string place = equals == std::string::npos ? "" : input.substr(0, equals + 1);
    Arguments hosts;
    if (std::string problem = expand_path_argument(input.substr(place.size()), hosts); !problem.empty()) return problem;
    for (const std::string& host : hosts) paths.push_back(place + host);
  }
  return {};
}

std::string expand_single_path(std::string& argument, std::string_view rule) {
  Arguments paths;
  if (std::string problem = expand_path_argument(argument, paths); !problem.empty()) return problem;
  // `argument` is still unchanged here, so the message can quote the pattern as typed.
  if (paths.size() > 1) {
    return std::string(rule) + ", and " + argument + " matches " + std::to_string(paths.size()) + ": " +
           paths[0] + ", " + paths[1] + (paths.size() > 2 ? ", ..." : "");
  }
  argument = paths.front();
  return {};
}

}  // namespace pack
