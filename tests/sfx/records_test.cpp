// The extended records: the archive comment and its question, entry
// comments, stored paths, unknown types, ordering and damage.
#include <gtest/gtest.h>

#include "console_text.h"
#include "sfx_run.h"

using test_support::expanding;
using test_support::ArchiveBuilder;
using test_support::Bytes;
using test_support::bytes_of;
using test_support::SfxRun;

namespace {


std::string question(char key) { return std::string("Continue? [Y/N]:") + key + "\r\n"; }

ArchiveBuilder two_entries() {
  ArchiveBuilder archive;
  archive.stored("A.TXT", bytes_of("a")).stored("B.TXT", bytes_of("b")).end_marker();
  return archive;
}

TEST(Records, WorkedExampleWithPathsAnsweredYes) {
  SfxRun sfx;
  const Bytes archive = ArchiveBuilder()
                            .stored("ABC.TXT", bytes_of("abc"))
                            .end_marker()
                            .comment(0, "Hello")
                            .path(1, "SUB\\")
                            .records_end()
                            .bytes();
  ASSERT_EQ(archive.size(), 0x3Du);
  const auto outcome = sfx.run(archive, {"/P", "OUT"}, "Y");
  EXPECT_EQ(outcome.output, "Hello\r\n" + question('Y') + expanding("OUT\\SUB\\ABC.TXT"));
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(sfx.read("OUT/SUB/ABC.TXT"), bytes_of("abc"));
}

TEST(Records, AnswerNoEndsTheRunBeforeAnything) {
  SfxRun sfx;
  const auto outcome = sfx.run(two_entries().comment(0, "Hello").records_end().bytes(), {"OUT"}, "xN");
  EXPECT_EQ(outcome.output, "Hello\r\nContinue? [Y/N]:xN\r\n");
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_TRUE(sfx.listing().empty());
}

TEST(Records, CommentsOfTheArchiveAndOfEntries) {
  struct Case {
    const char* what;
    Bytes archive;
    std::vector<std::string> arguments;
    std::string keys;
    std::string output;
    int exit_code = 0;  // 1 where damage was reported
  };
  const Case cases[] = {
      {"/N asks nothing", two_entries().comment(0, "Hi").records_end().bytes(), {"/N"}, "",
       "Hi\r\n" + expanding("A.TXT") + expanding("B.TXT")},
      {"empty comment", two_entries().comment(0, "").records_end().bytes(), {}, "Y",
       "\r\n" + question('Y') + expanding("A.TXT") + expanding("B.TXT")},
      {"two archive comments, two questions", two_entries().comment(0, "One").comment(0, "Two").records_end().bytes(),
       {}, "yY", "One\r\n" + question('y') + "Two\r\n" + question('Y') + expanding("A.TXT") + expanding("B.TXT")},
      {"entry comment just before its entry", two_entries().comment(2, "About B").records_end().bytes(), {}, "",
       expanding("A.TXT") + "About B\r\n" + expanding("B.TXT")},
      {"zero byte cuts the piece short", two_entries().comment(1, std::string("ab\0cd", 5)).records_end().bytes(), {},
       "", "ab\r\n" + expanding("A.TXT") + expanding("B.TXT")},
      {"unknown types are skipped wherever they stand",
       two_entries().path(1, "P\\").record(5, 3, bytes_of("junk")).comment(2, "two").record(200, 0, {}).records_end()
           .bytes(),
       {}, "", expanding("A.TXT") + "two\r\n" + expanding("B.TXT")},
      {"a record out of order blocks the ones after it",
       two_entries().comment(2, "late").comment(1, "early").comment(2, "never").records_end().bytes(), {}, "",
       expanding("A.TXT") + "late\r\n" + expanding("B.TXT")},
      {"garbage before a record header",
       two_entries().raw({1, 2, 3, 4}).comment(1, "found").records_end().bytes(), {}, "",
       "Warning!  Encountered bad archive header!\r\nSkipped 4 bytes.\r\nfound\r\n" + expanding("A.TXT") +
           expanding("B.TXT"),
       1},
      {"damaged record header and no marker after it", two_entries().raw({1, 2, 3, 4, 5, 6, 7, 8, 9}).bytes(), {}, "",
       "Warning!  Encountered bad archive header!\r\n" + expanding("A.TXT") + expanding("B.TXT"), 1},
      {"no record area at all", two_entries().bytes(), {}, "", expanding("A.TXT") + expanding("B.TXT")},
  };
  for (const auto& c : cases) {
    SfxRun sfx;
    const auto outcome = sfx.run(c.archive, c.arguments, c.keys);
    EXPECT_EQ(outcome.output, c.output) << c.what;
    EXPECT_EQ(outcome.exit_code, c.exit_code) << c.what;
  }
}

// The damage is told first; what there is of the comment is shown and asked
// about, and the run cannot end as if all went well.
TEST(Records, CommentCutShortByTheEndOfTheFile) {
  SfxRun sfx;
  Bytes archive = two_entries().comment(0, std::string(100, 'c')).bytes();
  archive.resize(archive.size() - 90);
  const auto outcome = sfx.run(archive, {}, "Y");
  EXPECT_EQ(outcome.output, "Warning!  Encountered bad archive header!\r\n" + std::string(10, 'c') + "\r\n" +
                                question('Y') + expanding("A.TXT") + expanding("B.TXT"));
  EXPECT_EQ(outcome.exit_code, 1);
}

// With a 1,024-byte input buffer a comment is shown in pieces of 1,023 bytes.
TEST(Records, LongCommentsAreShownSeamlesslyInPieces) {
  std::string text(2100, ' ');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  for (size_t length : {1023u, 1024u, 2100u}) {
    SfxRun sfx;
    sfx.config.free_block_target = dos::host::FreeBlockTarget{900, 1024, {2514}};
    const auto outcome = sfx.run(two_entries().comment(1, text.substr(0, length)).records_end().bytes());
    EXPECT_EQ(outcome.output, text.substr(0, length) + "\r\n" + expanding("A.TXT") + expanding("B.TXT")) << length;
  }
  // A zero in the first piece hides only the rest of that piece.
  SfxRun sfx;
  sfx.config.free_block_target = dos::host::FreeBlockTarget{900, 1024, {2514}};
  std::string zeroed = text.substr(0, 1030);
  zeroed[5] = 0;
  const auto outcome = sfx.run(two_entries().comment(1, zeroed).records_end().bytes());
  EXPECT_EQ(outcome.output, zeroed.substr(0, 5) + zeroed.substr(1023) + "\r\n" + expanding("A.TXT") +
                                expanding("B.TXT"));
}

TEST(Records, PathsApplyToTheirEntryOnly) {
  SfxRun sfx;
  const std::string long_path = std::string(70, 'L') + "\\" + std::string(20, 'M') + "\\";
  const auto outcome = sfx.run(two_entries()
                                   .path(1, "")
                                   .path(1, "ONE\\")
                                   .path(2, long_path)
                                   .comment(2, "after the long path")
                                   .records_end()
                                   .bytes(),
                               {"/P"});
  // The long path keeps its first 79 bytes; the walk finds the comment after
  // it. DOS takes no path that long, so the file cannot be made.
  EXPECT_EQ(outcome.output, expanding("ONE\\A.TXT") + "after the long path\r\nCould not open " +
                                long_path.substr(0, 79) + "B.TXT\r\n");
  EXPECT_EQ(sfx.read("ONE/A.TXT"), bytes_of("a"));
}

// A skipped record's data runs past the end of the file: cut short.
TEST(Records, ARecordLengthThatWouldWrapEndsTheArea) {
  SfxRun sfx;
  Bytes archive = two_entries().bytes();
  const Bytes wrapping = {0xFE, 0x07, 0x01, 0x00, 0xF0, 0xFF, 0xFF, 0xFF};
  archive.insert(archive.end(), wrapping.begin(), wrapping.end());
  archive = ArchiveBuilder().raw(archive).comment(1, "unreachable").records_end().bytes();
  const auto outcome = sfx.run(archive);
  EXPECT_EQ(outcome.output, "Warning!  Encountered bad archive header!\r\n" + expanding("A.TXT") + expanding("B.TXT"));
  EXPECT_EQ(outcome.exit_code, 1);
}

}  // namespace
