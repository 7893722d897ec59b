// DOS's form of a name and of a whole path, as DOSBox's DOS shows it (the
// parity test in tests/dos16 runs the same kind of names there).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos_name.h"
#include "dos/host/dos_path.h"
#include "dos/services.h"

namespace {

TEST(DosNameForm, ComponentsInTheFormDosKeeps) {
  struct Case {
    std::string component;
    dos::NameKind kind;
    std::string text;
  };
  const Case cases[] = {
      {"readme.txt", dos::NAME_VALID, "README.TXT"},
      {"longfilename.text", dos::NAME_VALID, "LONGFILE.TEX"},
      {"a b.t x", dos::NAME_VALID, "AB.TX"},
      {"trail.", dos::NAME_VALID, "TRAIL"},
      {"x .  ", dos::NAME_VALID, "X"},
      {"$#@()!%{}`~_-&'^.*?+", dos::NAME_VALID, "$#@()!%{.*?+"},
      {"\x82t\xe9", dos::NAME_VALID, "\x82T\xe9"},
      {".profile", dos::NAME_NO_BASE, ".PRO"},
      {"", dos::NAME_EMPTY, ""},
      {"   ", dos::NAME_EMPTY, ""},
      {"a.b.c", dos::NAME_EXTRA_DOT, ""},
      {"a..", dos::NAME_EXTRA_DOT, ""},
      {"..a", dos::NAME_EXTRA_DOT, ""},
      {"a\"b", dos::NAME_BAD_CHARACTER, ""},
      {"tab\tx", dos::NAME_BAD_CHARACTER, ""},
      {"del\x7f", dos::NAME_BAD_CHARACTER, ""},
      {"c:x", dos::NAME_BAD_CHARACTER, ""},
  };
  for (const Case& c : cases) {
    char form[dos::NAME_FORM_SIZE] = "untouched";
    const dos::NameKind kind = dos::dos_name_form(c.component.data(), static_cast<uint16_t>(c.component.size()), form);
    EXPECT_EQ(kind, c.kind) << "'" << c.component << "'";
    if (c.kind == dos::NAME_VALID || c.kind == dos::NAME_NO_BASE) {
      EXPECT_STREQ(form, c.text.c_str()) << c.component;
    }
  }
  for (const char punctuation : std::string(",;=<>[]|\"")) {
    const char name[] = {'A', punctuation};
    char form[dos::NAME_FORM_SIZE];
    EXPECT_EQ(dos::dos_name_form(name, 2, form), dos::NAME_BAD_CHARACTER) << punctuation;
  }
}

TEST(DosNameForm, OnlyDotsAndBlanksAreDots) {
  for (const std::string dots : {".", " ..", ". .", "...", "...."}) {
    char form[dos::NAME_FORM_SIZE];
    EXPECT_EQ(dos::dos_name_form(dots.data(), static_cast<uint16_t>(dots.size()), form), dos::NAME_DOTS)
        << "'" << dots << "'";
  }
}

std::string joined(const dos::host::CanonicalPath& path) {
  std::string text = path.from_root ? "\\" : "";
  for (uint16_t level = 0; level < path.levels_up; ++level) text += "..\\";
  for (size_t i = 0; i < path.components.size(); ++i) text += (i > 0 ? "\\" : "") + path.components[i];
  return text;
}

TEST(CanonicalDosPath, PathsResolvedAsDosResolvesThem) {
  struct Case {
    std::string path;
    uint16_t error;
    std::string canonical;
  };
  const std::string deep = "D1234567\\D2234567\\D3234567\\D4234567\\D5234567\\D6234567\\D7234567\\D8234567";  // 71
  const Case cases[] = {
      {"sub\\file.txt", 0, "SUB\\FILE.TXT"},
      {"sub/fwd.txt", 0, "SUB\\FWD.TXT"},
      {"\\tmp\\out\\", 0, "\\TMP\\OUT"},
      {"a\\\\b", 0, "A\\B"},
      {"a\\   \\b", 0, "A\\B"},
      {"sub \\. \\in.txt", 0, "SUB\\IN.TXT"},
      {"a\\b\\..\\c", 0, "A\\C"},
      {"a\\b\\...\\c", 0, "C"},
      {"..\\out", 0, "..\\OUT"},
      {"a\\....\\x", 0, "..\\..\\X"},
      {"\\..\\x", 0, "\\X"},
      {"sub.\\x.", 0, "SUB\\X"},
      {"longdirectoryname\\longfilename.text", 0, "LONGDIRE\\LONGFILE.TEX"},
      {".", 0, ""},
      {"", dos::ERROR_FILE_NOT_FOUND, ""},
      {" lead.txt", dos::ERROR_FILE_NOT_FOUND, ""},
      {"sub\\a.b.c", dos::ERROR_FILE_NOT_FOUND, ""},
      {"a.b.\\c", dos::ERROR_PATH_NOT_FOUND, ""},
      {"sub\\x<y", dos::ERROR_PATH_NOT_FOUND, ""},
      {"cc:x", dos::ERROR_PATH_NOT_FOUND, ""},
      {deep + "\\A.TXT", 0, deep + "\\A.TXT"},
      {deep + "\\A234.TXT", dos::ERROR_PATH_NOT_FOUND, ""},
      {deep + "\\D9234567", dos::ERROR_PATH_NOT_FOUND, ""},
      {deep + "\\..\\..\\B234.TXT", dos::ERROR_PATH_NOT_FOUND, ""},
      {std::string(39, 'a') + "\\" + std::string(39, 'b'), 0, "AAAAAAAA\\BBBBBBBB"},
      {std::string(40, 'a') + "\\" + std::string(39, 'b'), dos::ERROR_PATH_NOT_FOUND, ""},
  };
  for (const Case& c : cases) {
    const dos::host::CanonicalPath path = dos::host::canonical_dos_path(c.path);
    EXPECT_EQ(path.error, c.error) << c.path;
    if (c.error == 0) {
      EXPECT_EQ(joined(path), c.canonical) << c.path;
    }
  }
}

TEST(CanonicalDosPath, DriveIsTakenOffForTheBackEndToJudge) {
  const dos::host::CanonicalPath path = dos::host::canonical_dos_path("c:\\games\\x");
  EXPECT_EQ(path.error, 0);
  EXPECT_EQ(path.drive, 'C');
  EXPECT_EQ(joined(path), "\\GAMES\\X");
  EXPECT_EQ(dos::host::canonical_dos_path("e:x").drive, 'E');
  EXPECT_EQ(dos::host::canonical_dos_path("x").drive, 0);
}

}  // namespace
