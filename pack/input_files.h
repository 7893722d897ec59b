// The files that `create` packs: each input file under its own name, each
// input directory's files with stored paths for its subdirectories, checked
// against the format's limits before anything is written. The output file
// is never one of them, so that a new kit does not pack the one before it.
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
  std::vector<std::string> problems;  // one line per offending file or limit
  std::vector<std::string> warnings;  // what was left out without stopping create
};

// A directory's file that is `output` is left out; an input that names it is
// a problem. Symbolic links to directories inside an input directory are not
// followed (a link to a folder above would repeat the tree for ever); each is
// a warning.
InputSet collect_inputs(const std::vector<std::string>& inputs, const std::filesystem::path& output);

}  // namespace pack
