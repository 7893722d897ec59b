// DOS file names: what a valid 8.3 name is, how a host name becomes one,
// which archive-supplied paths are safe to write and under which names, and
// the DOS wildcards that choose entries.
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

// A path cut at every '\' and '/': "A\B/C" gives A, B and C; a separator
// at either end or two in a row give an empty component, "" gives one.
std::vector<std::string> split_path(std::string_view path);

// DOS wildcards for choosing entries: '*' and '?' within the 8 + 3 fields of
// a name, as DOS matches them when it searches a folder.

// True when the name `name` (one path component) matches `pattern` the way
// DOS's file search matches it, letters in either case. Both are laid out
// in the two blank-padded fields of a DOS name, 8 characters and 3; '?'
// matches any character of a field, the blank padding after its end too,
// and '*' fills the rest of its field with '?'. So "*.*" matches every name,
// "README" included; "*" alone, and "*.", only names without an extension;
// "LEVEL?.DAT" matches LEVEL1.DAT and LEVEL.DAT. Characters after a '*' in
// the same field count for nothing, and a field is cut to its length as
// DOS cuts names.
bool dos_wildcard_matches(std::string_view pattern, std::string_view name);

// The entries that a command's NAME arguments choose. A pattern without a
// backslash or slash is matched against the entry's name alone, whatever
// its folder; one with a separator against the whole stored path and name,
// one component for one. No pattern at all chooses every entry.
class EntrySelection {
 public:
  explicit EntrySelection(std::vector<std::string> patterns);

  bool chooses_all() const { return patterns_.empty(); }
  // True when an entry with this stored path and name (joined as the
  // extractor joins them) is chosen; every pattern that matches it counts
  // as used.
  bool chooses(std::string_view stored_path, std::string_view name);
  // The patterns that chose no entry so far, in the order given.
  std::vector<std::string> unused() const;

 private:
  struct Pattern {
    std::string text;
    std::vector<std::string> components;
    bool used = false;
  };
  std::vector<Pattern> patterns_;
};

}  // namespace pack
