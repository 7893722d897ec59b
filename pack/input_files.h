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
  std::vector<std::string> excluded;  // one line per file or folder an exclusion left out
};

// A directory's file that is `output` is left out; an input that names it is
// a problem. Symbolic links to directories inside an input directory are not
// followed (a link to a folder above would repeat the tree for ever); each is
// a warning. A file or folder that matches one of `excludes` is left out
// with its folder's contents before its name is checked: a pattern without
// '/' is matched against the name alone, one with '/' against the path
// below the input folder ("DOCS/*.BAK"), letters in either case.
InputSet collect_inputs(const std::vector<std::string>& inputs, const std::filesystem::path& output,
                        const std::vector<std::string>& excludes = {});

}  // namespace pack
