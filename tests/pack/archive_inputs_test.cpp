/*
 * Checks how member_place turns a member path into an upper-case DOS folder path and file name, or
 * into the reason it is refused.
 */
#include <gtest/gtest.h>

#include "pack/kit/inputs.h"

namespace pack {
namespace {

TEST(ArchiveInputs, MembersTakeDosNamesOrSayWhyNot) {
  struct Case {
    const char* member;
    const char* below;
    const char* stored_path;
    const char* name;
    const char* problem;
  };
  // Single dots and doubled slashes drop out, so ./docs/./order.txt and docs//order.txt both land
  // in DOCS\.
  const Case cases[] = {
      {"readme.txt", "", "", "README.TXT", ""},
      {"data/levels/level1.dat", "", "DATA\\LEVELS\\", "LEVEL1.DAT", ""},
      {"DATA\\SOUND.SND", "GAME\\", "GAME\\DATA\\", "SOUND.SND", ""},
      {"./docs/./order.txt", "", "DOCS\\", "ORDER.TXT", ""},
      {"docs//order.txt", "", "DOCS\\", "ORDER.TXT", ""},
      {"/etc/passwd", "", "", "", "a path from the root"},
      {"../up.txt", "", "", "", "a path that climbs out of the archive with .."},
      {"a/../../up.txt", "", "", "", "a path that climbs out of the archive with .."},
      {"Long Folder Name/a.txt", "", "", "", "folder Long Folder Name is not a DOS name (more than 8 characters before the dot)"},
      {"docs/manual.html", "", "", "", "not a DOS name (more than 3 characters after the dot)"},
      {"con.txt", "", "", "", "not a DOS name (a DOS device name)"},
  };
  for (const Case& c : cases) {
    const MemberPlace place = member_place(c.member, c.below);
    EXPECT_EQ(place.problem, c.problem) << c.member;
    // A refused member is judged by its message alone, which must match word for word; its
    // stored_path and name are not compared.
    if (place.problem.empty()) {
      EXPECT_EQ(place.stored_path, c.stored_path) << c.member;
      EXPECT_EQ(place.name, c.name) << c.member;
    }
  }
}

}  // namespace
}  // namespace pack
