#include <gtest/gtest.h>

#include "dos/dos_name.h"
#include "pack/kit/dos_names.h"
#include "pack/kit/safe_paths.h"
#include "sfx/archive_path_rule.h"

namespace pack {
namespace {

TEST(DosNames, ValidNamesPass) {
  for (const char* name : {"A", "ABC.TXT", "README", "12345678.123", "$X~_-!.(1)", "CONFIG.SYS", "CONSOLE.TXT"}) {
    EXPECT_EQ(dos_name_problem(name), "") << name;
  }
}

TEST(DosNames, InvalidNamesAreRefusedWithAReason) {
  for (const char* name : {"", ".TXT", "TOOLONGNAME.TXT", "ABC.TEXT", "A.B.C", "ABC.", "A B.TXT", "A+B", "A*.TXT",
                           "a.txt", "CON", "nul.txt", "COM4.BIN", "LPT1", "CLOCK$.X", "..", "SUB\\A"}) {
    EXPECT_NE(dos_name_problem(name), "") << name;
  }
}

TEST(DosNames, RefusedCharacterIsNamedWhole) {
  EXPECT_EQ(dos_name_problem("A+B"), "character '+' not allowed");
  EXPECT_EQ(dos_name_problem("\xC3\x9C" "BER.TXT"), "character '\xC3\x9C' not allowed");
  EXPECT_EQ(dos_name_problem("SNOW\xE2\x98\x83"), "character '\xE2\x98\x83' not allowed");
  EXPECT_EQ(dos_name_problem("A\x80"), "character '\x80' not allowed");
}

// The three rules that judge a name's bytes keep in step: a byte a kit's
// name may hold is one the extractor takes from an archive, and one the
// extractor takes is one DOS takes.
TEST(DosNames, EveryByteAKitNameTakesTheExtractorAndDosTakeToo) {
  size_t taken = 0;
  for (int byte = 1; byte < 256; ++byte) {
    const std::string name = std::string("A") + static_cast<char>(byte);
    if (byte == '.' || dos::is_path_separator(name[1])) continue;
    char form[dos::NAME_FORM_SIZE];
    const bool dos_takes = dos::dos_name_form(name.data(), 2, form) == dos::NAME_VALID;
    const bool extractor_takes = sfx::judge_archive_path(name.c_str(), name.c_str()) == sfx::PATH_SAFE;
    if (dos_name_problem(name).empty()) {
      ++taken;
      EXPECT_TRUE(extractor_takes) << byte;
    }
    if (extractor_takes) {
      EXPECT_TRUE(dos_takes) << byte;
    }
  }
  // Capitals, digits and !#$%&'()-@^_`{}~.
  EXPECT_EQ(taken, 26u + 10u + 16u);
}

TEST(DosNames, UpperCasesOnlyAsciiLetters) { EXPECT_EQ(dos_upper("read_me-1.txt"), "READ_ME-1.TXT"); }

TEST(DosNames, DeviceNamesWithOrWithoutExtension) {
  EXPECT_EQ(dos_name_problem("AUX"), "a DOS device name");
  EXPECT_EQ(dos_name_problem("PRN.DOC"), "a DOS device name");
  EXPECT_EQ(dos_name_problem("COM5"), "");
  EXPECT_EQ(dos_name_problem("CONS"), "");
}

TEST(DosNames, PathsSplitAtEitherSeparator) {
  const struct {
    const char* path;
    std::vector<std::string> components;
  } cases[] = {
      {"", {""}},
      {"README.TXT", {"README.TXT"}},
      {"GAMES\\TOUR\\A.DAT", {"GAMES", "TOUR", "A.DAT"}},
      {"games/tour\\a.dat", {"games", "tour", "a.dat"}},
      {"DATA\\", {"DATA", ""}},
      {"\\ROOT", {"", "ROOT"}},
      {"A//B", {"A", "", "B"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_path(c.path), c.components) << c.path;
}

TEST(SafePaths, TableOfPathsAndNames) {
  struct Case {
    const char* path;
    const char* name;
    bool safe;
  };
  const Case cases[] = {
      {"", "ABC.TXT", true},          {"SUB\\", "ABC.TXT", true},      {"A\\B\\", "C.DAT", true},
      {"\\", "ABC.TXT", false},       {"/ETC/", "PASSWD", false},      {"", "\\ABC.TXT", false},
      {"C:", "ABC.TXT", false},       {"", "C:ABC.TXT", false},        {"..\\", "ABC.TXT", false},
      {"A\\..\\..\\", "X", false},    {"A\\", "..", false},            {"", "SUB\\ABC.TXT", false},
      {"", "SUB/ABC.TXT", false},     {"", "CON", false},              {"", "aux.txt", false},
      {"NUL\\", "ABC.TXT", false},    {"", "", false},                 {"A..B\\", "ABC.TXT", false},
      {"", "A\x1b[2J.TXT", false},     {"P\a\\", "ABC.TXT", false},    {"", "A\x7f.TXT", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unsafe_path_problem(c.path, c.name).empty(), c.safe) << "'" << c.path << "' + '" << c.name << "'";
  }
}

}  // namespace
}  // namespace pack
