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
