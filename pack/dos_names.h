// DOS file names: what a valid 8.3 name is, how a host name becomes one, and
// which archive-supplied paths are safe to write, and under which names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pack {

// The name in DOS form: ASCII letters in capitals, everything else unchanged.
std::string dos_upper(std::string_view name);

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

// Why an entry with this stored path and name must not be written, by the
// extractor's own rule; empty when it is safe.
std::string unsafe_path_problem(std::string_view stored_path, std::string_view name);

// The stored path and name joined as the extractor joins them, each
// component in the form DOS gives it (a safe path only).
std::vector<std::string> dos_path_components(std::string_view stored_path, std::string_view name);

}  // namespace pack
