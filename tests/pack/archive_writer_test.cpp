#include <gtest/gtest.h>

#include "pack/kit/kit_reading.h"
#include "pack/kit/archive_writer.h"
#include "pack/kit/texts.h"
#include "test_data.h"
#include "test_files.h"

namespace pack {
namespace {

using test_support::bytes_of;

ByteSink append_to(std::vector<uint8_t>& out) {
  return [&out](std::span<const uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); };
}

TEST(ArchiveWriter, ReproducesTheWorkedExampleByteForByte) {
  std::vector<uint8_t> archive;
  ArchiveWriter writer(append_to(archive));
  writer.add_archive_comment("Hello");
  writer.add_entry({2, "ABC.TXT", "SUB\\", {0x1C69, 0x41EA}, 0x9738, 3, {}}, bytes_of("abc"));
  writer.finish();
  EXPECT_EQ(archive, testing::vector_file("worked_example.archive"));
}

TEST(ArchiveWriter, EveryCommentAndPathReachesItsEntry) {
  std::vector<uint8_t> archive;
  ArchiveWriter writer(append_to(archive));
  writer.add_entry({2, "ONE.TXT", "A\\B\\", {0, 0}, 0, 0, {"first", "second"}}, {});
  writer.add_entry({2, "TWO.TXT", "", {0, 0}, 0, 0, {}}, {});
  writer.add_entry({2, "THREE.TXT", "C\\", {0, 0}, 0, 0, {"third"}}, {});
  // Added after the entries, yet entry 0's records must stand first.
  writer.add_archive_comment("archive");

  writer.finish();
  const ArchiveInspection scan = inspect_archive(archive, 0);
  EXPECT_TRUE(scan.damage.empty());
  EXPECT_EQ(scan.archive_comments, std::vector<std::string>{"archive"});
  ASSERT_EQ(scan.entries.size(), 3u);
  EXPECT_EQ(scan.entries[0].stored_path, "A\\B\\");
  EXPECT_EQ(scan.entries[0].comments, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(scan.entries[1].stored_path, "");
  EXPECT_TRUE(scan.entries[1].comments.empty());
  EXPECT_EQ(scan.entries[2].name, "THREE.TXT");
  EXPECT_EQ(scan.entries[2].stored_path, "C\\");
  EXPECT_EQ(scan.entries[2].comments, std::vector<std::string>{"third"});
}

// Volumes are planned from these figures before a byte is written: each
// must be what the writer then writes.
TEST(ArchiveWriter, ItsFiguresAreTheBytesItWrites) {
  const std::string data = "some data";
  const std::vector<EntryFields> entries = {
      {0, "PLAIN.TXT", "", {0, 0}, 0, 9, {}},
      {0, "DEEP.TXT", "A\\B\\", {0, 0}, 0, 9, {}},
      {0, "TALK.TXT", "", {0, 0}, 0, 9, {"one", "", "three lines\r\nof it"}},
      {0, "BOTH.TXT", "C\\", {0, 0}, 0, 9, {"why"}},
  };
  for (const bool with_comment : {false, true}) {
    for (const EntryFields& fields : entries) {
      std::vector<uint8_t> archive;
      ArchiveWriter writer(append_to(archive));
      if (with_comment) writer.add_archive_comment("Hello, DOS");
      writer.add_entry(fields, bytes_of(data));
      writer.finish();
      const uint64_t planned = entry_bytes(fields, data.size()) + archive_end_bytes() +
                               (with_comment ? archive_comment_bytes("Hello, DOS") : 0);
      EXPECT_EQ(archive.size(), planned) << fields.name << (with_comment ? " with an archive comment" : "");
    }
  }
}

TEST(CommentText, LineEndsBecomeCrLf) {
  const std::pair<const char*, const char*> cases[] = {
      {"one\ntwo\n", "one\r\ntwo"},
      {"one\r\ntwo\r\n", "one\r\ntwo"},
      {"one\rtwo", "one\r\ntwo"},
      {"one\n\n", "one\r\n"},
      {"", ""},
  };
  for (const auto& [text, dos] : cases) EXPECT_EQ(dos_comment_text(text), dos) << text;
}

}  // namespace
}  // namespace pack
