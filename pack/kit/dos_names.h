// DOS file names: what a valid 8.3 name is, and a DOS path as a kit maker
// writes it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pack {

// The name in DOS form: ASCII letters in capitals, everything else unchanged.
std::string dos_upper(std::string_view name);

// The key under which names compare as DOS compares them: "SUB/readme.txt"
// and "sub\README.TXT" name the same entry.
std::string archive_name_key(std::string_view name);

// Why `name` (one path component, already in capitals) is not a valid DOS
// file or directory name; empty when it is.
std::string dos_name_problem(std::string_view name);

// A DOS path as a kit maker writes it ("GAMES\TOUR", "C:\GAME"): '/' taken
// for '\', letters in capitals, every component a DOS name, components
// joined by '\' with no '\' at the end. A drive ("C:") and a '\' at the
// start (the root) only where `absolute_allowed`; "" stays "".
struct DosPathText {
  std::string path;
  std::string problem;  // empty when `path` is good
};
DosPathText dos_path_from_text(std::string_view text, bool absolute_allowed);

// A path cut at every '\' and '/': "A\B/C" gives A, B and C; a separator
// at either end or two in a row give an empty component, "" gives one.
std::vector<std::string> split_path(std::string_view path);

}  // namespace pack
