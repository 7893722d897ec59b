/*
 * Checks DOS wildcard matching and the selection of archive entries built on it. The first table
 * judges one pattern against one name; the EntrySelection tests feed entries through chooses() and
 * afterwards ask unused() which patterns matched none of them.
 */
#include <gtest/gtest.h>

#include "pack/kit/dos_wildcards.h"

namespace pack {
namespace {

// Pattern and name are compared as fields of eight and three characters. A question mark also
// matches the blank after a short name, so LEVEL?.DAT takes LEVEL.DAT; whatever follows a star in
// its field is ignored, so A*Z.TXT takes ABC.TXT; and overlong fields are cut. Without a dot, R*
// leaves the extension open but R? demands none, as does a closing dot in "*.".
TEST(DosWildcard, MatchesWithinTheEightAndThreeFields) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.*", "README.TXT", true},     {"*.*", "README", true},          {"*", "README", true},
      {"*", "README.TXT", true},      {"*.", "README", true},           {"*.", "A.B", false},
      {"*.TXT", "readme.txt", true},   {"*.TXT", "README.TX", false},    {"*.TXT", "TXT", false},
      {"LEVEL?.DAT", "LEVEL1.DAT", true}, {"LEVEL?.DAT", "LEVEL.DAT", true}, {"LEVEL?.DAT", "LEVEL12.DAT", false},
      {"??.*", "AB.C", true},          {"??.*", "ABC.C", false},         {"A*Z.TXT", "ABC.TXT", true},
      {"R*", "README", true},          {"R*", "README.TXT", true},      {"R*.*", "X.TXT", false},
      {"readme.txt", "README.TXT", true}, {"README.TXT", "README.TX", false}, {"*.T?T", "A.TXT", true},
      {"*.T?T", "A.T", false}, {"*.TX?", "A.TX", true},          {"LONGFILENAME.TEXT", "LONGFILE.TEX", true}, {"*.?", "A", true},
      {"R*", "X.TXT", false},          {"*.", "README.TXT", false},      {"R?", "RA.TXT", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos_wildcard_matches(c.pattern, c.name), c.matches) << c.pattern << " against " << c.name;
  }
}

struct Entry {
  const char* path;
  const char* name;
};

// A pattern without a separator is tried on the name in any folder. One with a separator must
// match the whole path, component by component, so DATA\*.* does not reach into DATA\SUB, and
// \GAME.EXE fails on its empty first component.
TEST(EntrySelection, NameAloneOrWholePath) {
  const Entry entries[] = {{"", "README.TXT"}, {"DOCS\\", "README.TXT"}, {"DATA\\", "LEVEL1.DAT"},
                           {"DATA\\SUB\\", "LEVEL2.DAT"}, {"", "GAME.EXE"}};
  struct Case {
    std::vector<std::string> patterns;
    std::vector<bool> chosen;  // one per entry above
    std::vector<std::string> unused;
  };
  const Case cases[] = {
      {{}, {true, true, true, true, true}, {}},
      {{"*.TXT"}, {true, true, false, false, false}, {}},
      {{"DATA\\*.*"}, {false, false, true, false, false}, {}},
      {{"data/sub/level?.dat"}, {false, false, false, true, false}, {}},
      {{"LEVEL?.DAT", "*.BAT"}, {false, false, true, true, false}, {"*.BAT"}},
      {{"DOCS\\README.TXT"}, {false, true, false, false, false}, {}},
      {{"*\\README.TXT", "\\GAME.EXE"}, {false, true, false, false, false}, {"\\GAME.EXE"}},
      {{"game.exe", "GAME.EXE"}, {false, false, false, false, true}, {}},
      {{"*"}, {true, true, true, true, true}, {}},
      {{"data/*"}, {false, false, true, false, false}, {}},
  };
  for (const Case& c : cases) {
    // A new selection for each row, because it remembers which patterns have matched.
    EntrySelection selection(c.patterns);
    std::vector<bool> chosen;
    for (const Entry& entry : entries) chosen.push_back(selection.chooses(entry.path, entry.name));
    const std::string label = c.patterns.empty() ? "(none)" : c.patterns.front();
    EXPECT_EQ(chosen, c.chosen) << label;
    // Asked only after all entries were offered, since a pattern counts as unused until something
    // matches it. Of game.exe and GAME.EXE neither is reported, so matching does not stop at the
    // first pattern that fits.
    EXPECT_EQ(selection.unused(), c.unused) << label;
  }
}

// Names and includes add up: GAME.EXE with the include *.DAT chooses both files. Excludes then win
// over either. Only names are reported as unused, not filter patterns such as NOTHING.*, and a
// name whose entry was excluded still counts as used.
TEST(EntrySelection, IncludesAndExcludesNarrowTheNames) {
  const Entry entries[] = {{"", "README.TXT"}, {"DOCS\\", "README.TXT"}, {"DATA\\", "LEVEL1.DAT"},
                           {"", "GAME.EXE"}};
  struct Case {
    std::vector<std::string> names;
    EntryFilter filter;
    std::vector<bool> chosen;  // one per entry above
    std::vector<std::string> unused;
  };
  const Case cases[] = {
      {{}, {{"*.TXT"}, {}}, {true, true, false, false}, {}},
      {{}, {{}, {"*.TXT"}}, {false, false, true, true}, {}},
      {{}, {{"*.TXT", "*.EXE"}, {"DOCS/*"}}, {true, false, false, true}, {}},
      {{"GAME.EXE"}, {{"*.DAT"}, {}}, {false, false, true, true}, {}},
      {{"README.TXT", "*.BAT"}, {{}, {"docs\\readme.txt"}}, {true, false, false, false}, {"*.BAT"}},
      {{"GAME.EXE"}, {{}, {"*"}}, {false, false, false, false}, {}},
      {{}, {{"NOTHING.*"}, {}}, {false, false, false, false}, {}},
  };
  for (const Case& c : cases) {
    EntrySelection selection(c.names, c.filter);
    std::vector<bool> chosen;
    for (const Entry& entry : entries) chosen.push_back(selection.chooses(entry.path, entry.name));
    EXPECT_EQ(chosen, c.chosen) << testing::PrintToString(c.names) << testing::PrintToString(c.filter.includes)
                                << testing::PrintToString(c.filter.excludes);
    EXPECT_EQ(selection.unused(), c.unused);
  }
}

TEST(EntrySelection, PathJoinedAsTheExtractorJoinsIt) {
  // A stored path without its closing backslash runs into the name.
  EntrySelection selection({"SUBX.TXT", "SUB\\X.TXT"});
  // SUB and X.TXT join to SUBX.TXT, so the plain pattern matches although the entry's name is
  // X.TXT, and the pattern with the folder finds nothing.
  EXPECT_TRUE(selection.chooses("SUB", "X.TXT"));
  EXPECT_EQ(selection.unused(), std::vector<std::string>{"SUB\\X.TXT"});
}

}  // namespace
}  // namespace pack
