#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "pack/kit/kit_reading.h"
#include "sfx/archive_format.h"
#include "test_data.h"

namespace pack {
namespace {

using Bytes = std::vector<uint8_t>;

// A stored entry of no data.
Bytes empty_entry(const std::string& name) {
  Bytes header(sfx::ENTRY_HEADER_SIZE, 0);
  header[0] = sfx::ENTRY_MARKER;
  header[1] = sfx::METHOD_STORED;
  std::copy(name.begin(), name.end(), header.begin() + 2);
  return header;
}

Bytes record(uint8_t type, uint16_t entry, const std::string& text) {
  Bytes bytes(sfx::RECORD_HEADER_SIZE + text.size(), 0);
  bytes[0] = sfx::RECORD_MARKER;
  bytes[1] = type;
  sfx::put_le16(&bytes[2], entry);
  sfx::put_le32(&bytes[4], static_cast<uint32_t>(text.size()));
  std::copy(text.begin(), text.end(), bytes.begin() + sfx::RECORD_HEADER_SIZE);
  return bytes;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const Bytes END_MARKER{sfx::ENTRY_MARKER, sfx::METHOD_END};
const Bytes CLOSING{sfx::RECORD_MARKER, sfx::RECORD_END};

// Against every acceptance case: the warnings and skip counts that the
// extractor prints are exactly the damage the scan finds.
TEST(ArchiveInspection, DamageMatchesWhatTheExtractorPrintsInEveryVector) {
  for (const char* name : {"comment_continue_yes", "crc_mismatch_stored", "damage_garbage", "damage_method12",
                           "overwrite_no", "paths_nested", "sizes_m10", "sizes_m11", "sizes_stored",
                           "tail_last_word", "unsupported_methods", "worked_example"}) {
    const Bytes archive = testing::vector_file(std::string(name) + ".archive");
    const Bytes out = testing::vector_expected_stdout(name);
    const std::string printed(out.begin(), out.end());
    static const std::regex report("Warning!  Encountered bad archive header!\r\n|Skipped [0-9]+ bytes\\.\r\n");
    std::string expected;
    for (std::sregex_iterator it(printed.begin(), printed.end(), report), end; it != end; ++it) expected += it->str();
    std::string found;
    for (const DamageReport& damage : inspect_archive(archive, 0).damage) {
      for (const std::string& line : damage_lines(damage)) found += line + "\r\n";
    }
    EXPECT_EQ(found, expected) << name;
  }
}

// What a walk found, in one text to compare.
std::string summary(const ArchiveInspection& scan) {
  std::string text;
  for (const std::string& comment : scan.archive_comments) text += "comment " + comment + "\n";
  for (const InspectedEntry& entry : scan.entries) {
    text += "entry " + entry.stored_path + entry.name + " at " + std::to_string(entry.header_pos) + "\n";
    for (const std::string& comment : entry.comments) text += "  comment " + comment + "\n";
  }
  for (const DamageReport& damage : scan.damage) text += damage_text(damage) + "\n";
  return text;
}

// Each walk runs on an emulated DOS machine and the extractor's record of
// its own thread, so kits can be read on several threads at once.
TEST(ArchiveInspection, KitsReadOnSeveralThreadsAtOnceAreReadAsAlone) {
  const std::vector<std::string> names = {"damage_garbage", "damage_method12", "paths_nested", "comment_continue_yes"};
  std::vector<Bytes> archives;
  std::vector<std::string> alone;
  for (const std::string& name : names) {
    archives.push_back(testing::vector_file(name + ".archive"));
    alone.push_back(summary(inspect_archive(archives.back(), 0)));
  }
  std::vector<std::vector<std::string>> found(names.size());
  std::vector<std::thread> threads;
  for (size_t at = 0; at < names.size(); ++at) {
    threads.emplace_back([&, at] {
      for (int round = 0; round < 200; ++round) found[at].push_back(summary(inspect_archive(archives[at], 0)));
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (size_t at = 0; at < names.size(); ++at) {
    size_t differing = 0;
    for (const std::string& text : found[at]) differing += text != alone[at];
    EXPECT_EQ(differing, 0u) << names[at];
  }
}

TEST(ArchiveInspection, ResynchronisesOnTheNextValidHeader) {
  const Bytes archive = testing::vector_file("damage_method12.archive");
  const ArchiveInspection scan = inspect_archive(archive, 0);
  ASSERT_EQ(scan.damage.size(), 1u);
  EXPECT_EQ(scan.damage[0].kind, sfx::WalkDamage::ENTRY_HEADER);
  EXPECT_EQ(scan.damage[0].skipped, 334u);
  EXPECT_EQ(scan.damage[0].before_entry, 1u);
  ASSERT_EQ(scan.entries.size(), 3u);
  EXPECT_EQ(scan.entries[1].name, "SECOND.TXT");
  EXPECT_EQ(scan.entries[1].header_pos, scan.damage[0].pos + 334);
}

TEST(ArchiveInspection, RecordsOutOfOrderBlockEveryLaterRecord) {
  const Bytes archive = concat({empty_entry("ONE"), empty_entry("TWO"), empty_entry("THREE"), END_MARKER,
                                record(1, 2, "for two"), record(1, 1, "for one"), record(2, 3, "P\\"), CLOSING});
  const ArchiveInspection scan = inspect_archive(archive, 0);
  ASSERT_EQ(scan.entries.size(), 3u);
  EXPECT_TRUE(scan.entries[0].comments.empty());
  EXPECT_EQ(scan.entries[1].comments, std::vector<std::string>{"for two"});
  EXPECT_EQ(scan.entries[2].stored_path, "");
}

TEST(ArchiveInspection, UnknownRecordTypesAreSkippedAndDamagedRecordsRecovered) {
  const Bytes garbage{1, 2, 3, 4};
  const Bytes archive = concat({empty_entry("ONE"), empty_entry("TWO"), END_MARKER, record(2, 1, "A\\"),
                                record(7, 0, "skip me"), garbage, record(2, 2, "B\\"), CLOSING});
  const ArchiveInspection scan = inspect_archive(archive, 0);
  ASSERT_EQ(scan.entries.size(), 2u);
  EXPECT_EQ(scan.entries[0].stored_path, "A\\");
  EXPECT_EQ(scan.entries[1].stored_path, "B\\");
  ASSERT_EQ(scan.damage.size(), 1u);
  EXPECT_EQ(scan.damage[0].kind, sfx::WalkDamage::RECORD_HEADER);
  EXPECT_TRUE(scan.damage[0].resynchronised);
  EXPECT_EQ(scan.damage[0].skipped, 4u);
}

// A length that would carry the position past 4 GB ends the area as a record
// cut short by the end of the file, instead of wrapping round onto the same
// bytes for ever.
TEST(ArchiveInspection, RecordLengthPastFourGigabytesEndsTheArea) {
  for (uint32_t length : {0xFFFFFFF8u, 0xFFFFFFF0u}) {  // back onto this record, back before it
    Bytes skipped = record(3, 0, "");
    sfx::put_le32(&skipped[4], length);
    const Bytes archive = concat({empty_entry("X.TXT"), END_MARKER, skipped, record(2, 1, "P\\"), CLOSING});
    const ArchiveInspection scan = inspect_archive(archive, 0);
    ASSERT_EQ(scan.entries.size(), 1u) << length;
    EXPECT_EQ(scan.entries[0].stored_path, "") << length;
    ASSERT_EQ(scan.damage.size(), 1u) << length;
    EXPECT_EQ(scan.damage[0].kind, sfx::WalkDamage::RECORD_CUT_SHORT) << length;
    EXPECT_EQ(scan.damage[0].pos, sfx::ENTRY_HEADER_SIZE + END_MARKER.size()) << length;
  }
}

// A path longer than 79 bytes keeps its first 79 and the rest of its data is
// passed over, record headers inside it included.
TEST(ArchiveInspection, LongPathKeepsSeventyNineBytesAndSkipsTheRest) {
  const std::string kept = std::string(78, 'A') + "\\";
  const Bytes inside = record(1, 2, "not a record");
  const Bytes archive = concat({empty_entry("ONE"), empty_entry("TWO"), END_MARKER,
                                record(2, 1, kept + std::string(inside.begin(), inside.end())),
                                record(1, 2, "for two"), CLOSING});
  const ArchiveInspection scan = inspect_archive(archive, 0);
  ASSERT_EQ(scan.entries.size(), 2u);
  EXPECT_EQ(scan.entries[0].stored_path, kept);
  EXPECT_EQ(scan.entries[1].comments, std::vector<std::string>{"for two"});
  EXPECT_TRUE(scan.damage.empty());
}

// Only the low half of a length is not the length: 64 KB and 10 bytes still
// ask for the full 79.
TEST(ArchiveInspection, PathLengthAboveSixtyFourKilobytesReadsSeventyNineBytes) {
  Bytes path = record(2, 1, std::string(100, 'B'));
  sfx::put_le32(&path[4], 0x1000A);
  const Bytes archive = concat({empty_entry("ONE"), END_MARKER, path});
  const ArchiveInspection scan = inspect_archive(archive, 0);
  ASSERT_EQ(scan.entries.size(), 1u);
  EXPECT_EQ(scan.entries[0].stored_path, std::string(79, 'B'));
}

// Entry number 0xFFFF marks the end of the record area and is never applied:
// a record that carries it stays unread, and the walk goes on past it.
TEST(ArchiveInspection, EntryNumberNoRecordIsNeverApplied) {
  constexpr size_t COUNT = 0x10001;
  Bytes archive;
  archive.reserve(COUNT * sfx::ENTRY_HEADER_SIZE + 64);
  for (size_t at = 0; at < COUNT; ++at) {
    const Bytes entry = empty_entry("E.TXT");
    archive.insert(archive.end(), entry.begin(), entry.end());
  }
  archive = concat({archive, END_MARKER, record(2, 0xFFFE, "LAST\\"), record(2, sfx::NO_RECORD, "NONE\\"), CLOSING});
  const ArchiveInspection scan = inspect_archive(archive, 0);
  ASSERT_EQ(scan.entries.size(), COUNT);
  EXPECT_EQ(scan.entries[0xFFFD].stored_path, "LAST\\");
  EXPECT_EQ(scan.entries[0xFFFE].stored_path, "");
  EXPECT_EQ(scan.entries[0xFFFE].number, sfx::NO_RECORD);
  EXPECT_EQ(scan.entries[0x10000].stored_path, "");
  EXPECT_TRUE(scan.damage.empty());
}

TEST(ArchiveInspection, CommentZeroByteHidesTheRestOfItsPiece) {
  const Bytes archive = concat({END_MARKER, record(1, 0, std::string("shown\0hidden", 12)), CLOSING});
  const ArchiveInspection scan = inspect_archive(archive, 0);
  EXPECT_EQ(scan.archive_comments, std::vector<std::string>{"shown"});
}

// The entry walk meets the missing end marker once; the record area behind
// where it should stand has no closing record either.
TEST(ArchiveInspection, MissingEndMarkerIsReportedOnce) {
  const Bytes archive = concat({empty_entry("ONE"), empty_entry("TWO")});
  const ArchiveInspection scan = inspect_archive(archive, 0);
  EXPECT_EQ(scan.entries.size(), 2u);
  ASSERT_EQ(scan.damage.size(), 2u);
  EXPECT_EQ(scan.damage[0].kind, sfx::WalkDamage::NO_CLOSING_RECORD);
  EXPECT_EQ(scan.damage[1].kind, sfx::WalkDamage::ENTRY_HEADER);
  EXPECT_FALSE(scan.damage[1].resynchronised);
  EXPECT_EQ(scan.damage[1].before_entry, 2u);
}

TEST(ArchiveInspection, DataCutShortByTheEndOfTheFile) {
  Bytes archive = empty_entry("CUT.BIN");
  sfx::put_le32(&archive[15], 100);
  archive.insert(archive.end(), 40, 'x');
  const ArchiveInspection scan = inspect_archive(archive, 0);
  ASSERT_EQ(scan.entries.size(), 1u);
  EXPECT_EQ(scan.entries[0].data_size, 40u);
  EXPECT_EQ(scan.entries[0].data_pos, sfx::ENTRY_HEADER_SIZE);
}

}  // namespace
}  // namespace pack
