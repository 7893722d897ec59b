// The files that `create` packs: each input file under its own name, each
// input directory's files with stored paths for its subdirectories, checked
// against the format's limits before anything is written.
#pragma once

#include <stdint.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pack {

struct InputFile {
  std::filesystem::path source;
  std::string stored_path;  // "" or "SUB\" or "A\B\"
  std::string name;         // DOS name in capitals
  uint64_t size;
};

struct InputSet {
  std::vector<InputFile> files;
  std::vector<std::string> problems;  // one line per offending file
};

InputSet collect_inputs(const std::vector<std::string>& inputs);

}  // namespace pack
