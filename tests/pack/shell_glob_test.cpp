/*
 * Runs one table of patterns through matches_glob and through fnmatch, and holds both to the same
 * expected answer. A wrong expectation in the table therefore shows up as a failure of the fnmatch
 * check too, which tells it apart from a fault in matches_glob.
 */
#include "pack/kit/inputs.h"

#include <fnmatch.h>

#include <string>

#include <gtest/gtest.h>

namespace {

struct GlobCase {
  const char* pattern;
  const char* text;
  // When set, a slash is matched by a slash in the pattern and not by a wildcard or a bracket: "*"
  // matches "data/x" without it and fails with it.
  bool whole_path;
  bool matches;
};

// Every case is also put to the C library's fnmatch with the same flags, so
// that --exclude means on every host what it meant on Linux.
constexpr GlobCase CASES[] = {
    {"*.bak", "GAME.BAK", false, true},
    {"*.bak", "game.bak~", false, false},
    {"*~", "notes.txt~", false, true},
    {"?.txt", "a.txt", false, true},
    {"?.txt", "ab.txt", false, false},
    {"[a-c]*", "Beta", false, true},
    {"[!a-c]*", "beta", false, false},
    {"[^a-c]*", "delta", false, true},
    {"[]x]", "]", false, true},
    {"[x-]", "-", false, true},
    {"a[", "a[", false, true},
    {"\\*", "*", false, true},
    {"\\*", "x", false, false},
    {"*a*b*c", "xaxxbxxc", false, true},
    {"*a*b*c", "xaxxbxxcx", false, false},
    {"data/*.pal", "data/palette.pal", true, true},
    {"data/*", "data/levels/level1.lvl", true, false},
    {"*/*/*", "data/levels/level1.lvl", true, true},
    {"*", "data/x", true, false},
    {"*", "data/x", false, true},
    {"data?x", "data/x", true, false},
    {"data[/]x", "data/x", true, false},
    {"DOCS/[m]*", "docs/manual.txt", true, true},
    {"", "", false, true},
    {"*", "", false, true},
    {"?", "", false, false},
};

TEST(ShellGlob, MatchesAsTheCLibraryDoes) {
  for (const GlobCase& c : CASES) {
    const std::string label = std::string(c.pattern) + " ~ " + c.text + (c.whole_path ? " (path)" : "");
    EXPECT_EQ(pack::matches_glob(c.pattern, c.text, c.whole_path), c.matches) << label;
    // Case is ignored in both modes; FNM_PATHNAME is what gives slashes their special treatment.
    const int flags = FNM_CASEFOLD | (c.whole_path ? FNM_PATHNAME : 0);
    // fnmatch returns 0 for a match, hence the comparison before the result is checked.
    EXPECT_EQ(fnmatch(c.pattern, c.text, flags) == 0, c.matches) << label << " per fnmatch";
  }
}

}  // namespace
