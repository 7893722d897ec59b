// DOS wildcards for choosing entries: '*' and '?' within the 8 + 3 fields of
// a name, as DOS matches them when it searches a folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pack {

// True when the name `name` (one path component) matches `pattern` the way
// DOS's file search matches it, letters in either case. Both are laid out
// in the two blank-padded fields of a DOS name, 8 characters and 3; '?'
// matches any character of a field, the blank padding after its end too,
// and '*' fills the rest of its field with '?'. So "*.*" matches every name,
// "README" included, and "LEVEL?.DAT" matches LEVEL1.DAT and LEVEL.DAT.
// A pattern without a dot whose name ends in '*' takes any extension too,
// as a shell's '*' does: "*" matches every name and "R*" README.TXT; "*."
// only names without an extension. Characters after a '*' in the same
// field count for nothing, and a field is cut to its length as DOS cuts
// names.
bool dos_wildcard_matches(std::string_view pattern, std::string_view name);

// The --include and --exclude patterns of a command.
struct EntryFilter {
  std::vector<std::string> includes;
  std::vector<std::string> excludes;
};

// The entries that a command's NAME arguments and its filter choose. A
// pattern without a backslash or slash is matched against the entry's name
// alone, whatever its folder; one with a separator against the whole stored
// path and name, one component for one. An entry is chosen when it matches
// a NAME or an include (every entry, when there are neither) and no
// exclude.
class EntrySelection {
 public:
  explicit EntrySelection(std::vector<std::string> names, const EntryFilter& filter = {});

  // True when an entry with this stored path and name (joined as the
  // extractor joins them) is chosen; every NAME that matches it counts as
  // used, excluded or not.
  bool chooses(std::string_view stored_path, std::string_view name);
  // The NAMEs that matched no entry so far, in the order given.
  std::vector<std::string> unused() const;

 private:
  struct Pattern {
    std::string text;
    std::vector<std::string> components;
    bool used = false;

    bool matches(const std::vector<std::string>& path) const;
  };
  static std::vector<Pattern> patterns_of(std::vector<std::string> texts);

  std::vector<Pattern> names_;
  std::vector<Pattern> includes_;
  std::vector<Pattern> excludes_;
};

}  // namespace pack
