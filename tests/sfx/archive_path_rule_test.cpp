// The rule for archive-supplied paths, by verdict, and checked against the
// host layer's reading of names: what the rule lets through, DOS takes as
// a plain file or directory name.
#include "sfx/archive_path_rule.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "dos/dos_name.h"

namespace {

struct Case {
  std::string path;  // stored path
  std::string name;  // entry name
  sfx::PathVerdict verdict;
};

void PrintTo(const Case& c, std::ostream* out) { *out << "'" << c.path << "' + '" << c.name << "'"; }

sfx::PathVerdict judge(const Case& c) {
  const std::string part = c.path + c.name;
  return sfx::judge_archive_path(part.c_str(), part.c_str() + c.path.size());
}

class ArchivePathRule : public ::testing::TestWithParam<Case> {};

TEST_P(ArchivePathRule, JudgesEachComponentAsDosReadsIt) { EXPECT_EQ(judge(GetParam()), GetParam().verdict); }

INSTANTIATE_TEST_SUITE_P(
    Paths, ArchivePathRule,
    ::testing::Values(
        // Plain names, and names DOS changes into plain ones.
        Case{"", "README.TXT", sfx::PATH_SAFE}, Case{"SUB\\", "A.B", sfx::PATH_SAFE},
        Case{"A/B\\", "C", sfx::PATH_SAFE},         Case{"", "X.", sfx::PATH_SAFE}, Case{"LONGDIRECTORY\\", "LONGNAME.TEXT", sfx::PATH_SAFE},
        Case{"", "CONS", sfx::PATH_SAFE}, Case{"", "COM5", sfx::PATH_SAFE}, Case{"", "CONSOLE.SYS", sfx::PATH_SAFE},
        Case{"", "NULL", sfx::PATH_SAFE}, Case{"CLOCK$$\\", "X", sfx::PATH_SAFE}, Case{"", "\x82T\xE9.TXT", sfx::PATH_SAFE},
        Case{"SUB", "X.TXT", sfx::PATH_SAFE},
        // Out of the destination.
        Case{"\\", "X", sfx::PATH_ABSOLUTE}, Case{"/TMP/", "X", sfx::PATH_ABSOLUTE},
        Case{"", "\\X", sfx::PATH_ABSOLUTE}, Case{"", "SUB\\X", sfx::PATH_SEPARATOR_IN_NAME},
        Case{"", "SUB/X", sfx::PATH_SEPARATOR_IN_NAME}, Case{"SUB\\", "A\\", sfx::PATH_SEPARATOR_IN_NAME},
        Case{"..\\", "X", sfx::PATH_NO_NAME}, Case{".. \\", "X", sfx::PATH_NO_NAME},
        Case{" ..\\", "X", sfx::PATH_NO_NAME}, Case{". .\\", "X", sfx::PATH_NO_NAME},
        Case{"...\\", "X", sfx::PATH_NO_NAME}, Case{"A\\....\\", "X", sfx::PATH_NO_NAME},
        Case{"A\\", "..", sfx::PATH_NO_NAME}, Case{"", ". ", sfx::PATH_NO_NAME}, Case{".\\", "X", sfx::PATH_NO_NAME},
        // Nothing left to name a file or directory.
        Case{"", "", sfx::PATH_NO_NAME}, Case{"", "   ", sfx::PATH_NO_NAME}, Case{"SUB\\", "", sfx::PATH_NO_NAME},
        Case{"A\\\\", "X", sfx::PATH_NO_NAME}, Case{" \\", "X", sfx::PATH_NO_NAME}, Case{"", ".TXT", sfx::PATH_NO_NAME},
        Case{"", " .PROFILE", sfx::PATH_NO_NAME},
        // Names DOS refuses, and the ones that must not come from an archive.
        Case{"", "A.B.C", sfx::PATH_EXTRA_DOT}, Case{"", "A..", sfx::PATH_EXTRA_DOT},
        Case{"", "A. .", sfx::PATH_EXTRA_DOT}, Case{"A.B.C\\", "X", sfx::PATH_EXTRA_DOT},
        Case{"", "C:X", sfx::PATH_BAD_CHARACTER}, Case{"C:\\", "X", sfx::PATH_BAD_CHARACTER},
        Case{"", "A?.TXT", sfx::PATH_BAD_CHARACTER}, Case{"", "*.*", sfx::PATH_BAD_CHARACTER},
        Case{"", "A+B", sfx::PATH_BAD_CHARACTER}, Case{"", "A\"B", sfx::PATH_BAD_CHARACTER},
        Case{"", "A,B", sfx::PATH_BAD_CHARACTER}, Case{"", "A;B", sfx::PATH_BAD_CHARACTER},
        Case{"", "A<B", sfx::PATH_BAD_CHARACTER}, Case{"", "A=B", sfx::PATH_BAD_CHARACTER},
        Case{"", "A>B", sfx::PATH_BAD_CHARACTER}, Case{"", "[AB]", sfx::PATH_BAD_CHARACTER},
        Case{"", "A|B", sfx::PATH_BAD_CHARACTER}, Case{"", "A\tB", sfx::PATH_BAD_CHARACTER},
        Case{"", "A\x1B[2J", sfx::PATH_BAD_CHARACTER}, Case{"", "A\x7F", sfx::PATH_BAD_CHARACTER},
        Case{"P\a\\", "X", sfx::PATH_BAD_CHARACTER},
        // Devices, however DOS is brought to read their names.
        Case{"", "CON", sfx::PATH_DEVICE}, Case{"", "con", sfx::PATH_DEVICE}, Case{"", "CON ", sfx::PATH_DEVICE},
        Case{"", " CON", sfx::PATH_DEVICE}, Case{"", "C O N", sfx::PATH_DEVICE}, Case{"", "CON.", sfx::PATH_DEVICE},
        Case{"", "CON . ", sfx::PATH_DEVICE}, Case{"", "CON.TXT", sfx::PATH_DEVICE}, Case{"", "Con .t x t", sfx::PATH_DEVICE},
        Case{"", "aux", sfx::PATH_DEVICE}, Case{"", "AUX ", sfx::PATH_DEVICE}, Case{"", "PRN.DOC", sfx::PATH_DEVICE},
        Case{"", "NUL", sfx::PATH_DEVICE}, Case{"", "COM1", sfx::PATH_DEVICE}, Case{"", "COM4.X", sfx::PATH_DEVICE},
        Case{"", "LPT1", sfx::PATH_DEVICE}, Case{"", "lpt3", sfx::PATH_DEVICE}, Case{"", "CLOCK$", sfx::PATH_DEVICE},
        Case{"LPT1\\", "X", sfx::PATH_DEVICE}, Case{"SUB\\NUL .X\\", "X", sfx::PATH_DEVICE},
        Case{"nul\\", "X", sfx::PATH_DEVICE},
        // Blanks inside a name, which DOS versions drop or cut at differently.
        Case{"", "read me.txt", sfx::PATH_BLANK}, Case{"", "CON     X", sfx::PATH_BLANK},
        Case{"", "NAME .TXT", sfx::PATH_BLANK}, Case{"", "X ", sfx::PATH_BLANK}, Case{"", " X", sfx::PATH_BLANK},
        Case{"SUB DIR\\", "X", sfx::PATH_BLANK}, Case{"SUB\\ \\", "X", sfx::PATH_NO_NAME}));

bool is_device(const char* form) {
  std::string base(form);
  base = base.substr(0, base.find('.'));
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"}) {
    if (base == device) return true;
  }
  return false;
}

// Components made of the bytes that matter: the rule lets one through if
// and only if DOS reads it as a plain name that is no device, and it holds
// none of the bytes an archive must not use.
TEST(ArchivePathRuleAgainstDosForm, AgreeOnEveryComponent) {
  const std::string alphabet = std::string("CONAUXLPT1$ . .e") + '\x01' + "?*+:<|";
  std::mt19937 random(13);
  for (int round = 0; round < 200000; ++round) {
    std::string component;
    const size_t length = random() % 10;
    for (size_t i = 0; i < length; ++i) component += alphabet[random() % alphabet.size()];
    char form[dos::NAME_FORM_SIZE];
    const dos::NameKind kind = dos::dos_name_form(component.data(), static_cast<uint16_t>(component.size()), form);
    const bool archive_refused = component.find_first_of("?*+ ") != std::string::npos;
    const bool expected = kind == dos::NAME_VALID && !is_device(form) && !archive_refused;
    EXPECT_EQ(sfx::judge_archive_path(component.c_str(), component.c_str()) == sfx::PATH_SAFE, expected)
        << "'" << component << "'";
    if (HasFailure()) return;
  }
}

}  // namespace
