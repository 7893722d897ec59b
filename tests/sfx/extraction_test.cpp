// Whole runs of the extractor on fixture archives: the entry walk with its
// recovery, extraction of stored entries, overwrite questions, paths, dates,
// damage, a full disk and unsafe names.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "codecs/encoders/encoders.h"
#include "dos/dos_time.h"
#include "sfx/archive_format.h"
#include "console_text.h"
#include "sfx_run.h"

using test_support::BAR_START;
using test_support::expanding;
using test_support::whole_bar;
using test_support::ArchiveBuilder;
using test_support::Bytes;
using test_support::bytes_of;
using test_support::pattern_bytes;
using test_support::SfxRun;

namespace {

namespace fs = std::filesystem;


// The DOS date and time words of a host file's modification time.
std::pair<uint16_t, uint16_t> dos_stamp(const fs::path& path) {
  const auto when = std::chrono::file_clock::to_sys(fs::last_write_time(path));
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  const dos::DosStamp stamp = dos::dos_stamp(dos::local_civil_time(seconds));
  return {stamp.date, stamp.time};
}

TEST(Extraction, WorkedExampleBytesGiveTheFileWithItsDate) {
  const Bytes archive = {0x1A, 0x02, 0x41, 0x42, 0x43, 0x2E, 0x54, 0x58, 0x54, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                         0x03, 0x00, 0x00, 0x00, 0x69, 0x1C, 0xEA, 0x41, 0x38, 0x97, 0x03, 0x00, 0x00, 0x00, 0x61,
                         0x62, 0x63, 0x1A, 0x00, 0xFE, 0x00};
  SfxRun sfx;
  const auto outcome = sfx.run(archive);
  EXPECT_EQ(outcome.output, expanding("ABC.TXT"));
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(sfx.read("ABC.TXT"), bytes_of("abc"));
  EXPECT_EQ(dos_stamp(sfx.file("ABC.TXT")), std::make_pair(uint16_t{0x1C69}, uint16_t{0x41EA}));
}

TEST(Extraction, MissingOwnFileEndsTheRunWithADosErrorLevel) {
  SfxRun sfx;
  sfx.config.version = {2, 0};  // opens MELDOR.EXE in the current folder, which is not there
  const auto outcome = sfx.run(ArchiveBuilder().stored("A.TXT", bytes_of("a")).end_marker().bytes());
  EXPECT_EQ(outcome.output, "Could not open MELDOR.EXE\r\n");
  EXPECT_EQ(outcome.exit_code, 7);
  EXPECT_TRUE(sfx.listing().empty());
}

TEST(Extraction, TooLittleMemoryEndsTheRunBeforeTheArchiveIsOpened) {
  SfxRun sfx;
  sfx.config.free_block_target = dos::host::FreeBlockTarget{877, 1024, {2514}};
  const auto outcome = sfx.run(ArchiveBuilder().stored("A.TXT", bytes_of("a")).end_marker().bytes());
  EXPECT_EQ(outcome.output, "Insufficient Memory\r\n");
  EXPECT_EQ(outcome.exit_code, 2);
  EXPECT_TRUE(sfx.listing().empty());
}

TEST(Extraction, EmptyArchiveAndEndMarkerAtTheEndOfTheFile) {
  SfxRun sfx;
  auto outcome = sfx.run(ArchiveBuilder().end_marker().bytes());
  EXPECT_EQ(outcome.output, "");
  EXPECT_EQ(outcome.exit_code, 0);
  outcome = sfx.run(ArchiveBuilder().stored("A.TXT", bytes_of("a")).end_marker().bytes());
  EXPECT_EQ(outcome.output, expanding("A.TXT"));
  EXPECT_EQ(outcome.exit_code, 0);
}

TEST(Extraction, DamagedHeadersAreReportedOnceAndSkipped) {
  struct Case {
    const char* what;
    Bytes archive;
    std::string output;
  };
  const Bytes stray = {0x10, 0x1A, 0x20, 0x1A, 0x1A};  // 0x1A bytes that start no valid header
  const Case cases[] = {
      {"garbage before a header",
       ArchiveBuilder().stored("A.TXT", bytes_of("a")).raw({1, 2, 3, 4, 5}).stored("B.TXT", bytes_of("b"))
           .end_marker().bytes(),
       expanding("A.TXT") + "Warning!  Encountered bad archive header!\r\nSkipped 5 bytes.\r\n" + expanding("B.TXT")},
      {"method 12 with stray markers in its data",
       ArchiveBuilder().entry({"BAD.TXT", 12, stray, 5, 0, 0, 0, 5}).stored("B.TXT", bytes_of("b")).end_marker()
           .bytes(),
       "Warning!  Encountered bad archive header!\r\nSkipped 34 bytes.\r\n" + expanding("B.TXT")},
      {"damaged last entry before the end marker",
       ArchiveBuilder().stored("A.TXT", bytes_of("a")).entry({"BAD.TXT", 99, {7, 7}, 2, 0, 0, 0, 2}).end_marker()
           .bytes(),
       expanding("A.TXT") + "Warning!  Encountered bad archive header!\r\nSkipped 31 bytes.\r\n"},
      {"no end marker",
       ArchiveBuilder().stored("A.TXT", bytes_of("a")).bytes(),
       expanding("A.TXT") + "Warning!  Encountered bad archive header!\r\n"},
      {"a candidate near the end of the file",
       ArchiveBuilder().stored("A.TXT", bytes_of("a")).raw({9, 0x1A, 2, 'X'}).bytes(),
       expanding("A.TXT") + "Warning!  Encountered bad archive header!\r\n"},
  };
  for (const auto& c : cases) {
    SfxRun sfx;
    const auto outcome = sfx.run(c.archive);
    EXPECT_EQ(outcome.output, c.output) << c.what;
    // A damaged header may have hidden an entry: the run did not go well.
    EXPECT_EQ(outcome.exit_code, 1) << c.what;
  }
}

// A damaged area longer than the smallest input buffer, a candidate marker at
// every other byte, so that candidates stand across every buffer boundary.
TEST(Extraction, DamageLongerThanTheInputBufferIsSkippedInOneCount) {
  for (size_t length : {2047, 2048, 3001, 5000}) {
    Bytes garbage(length);
    for (size_t i = 0; i < length; ++i) garbage[i] = i % 2 ? 12 : 0x1A;  // method 12 makes each candidate bad
    SfxRun sfx;
    sfx.config.free_block_target = dos::host::FreeBlockTarget{900, 1024, {2514}};
    const auto outcome = sfx.run(ArchiveBuilder().stored("A.TXT", bytes_of("a")).raw(garbage)
                                     .stored("B.TXT", bytes_of("b")).end_marker().bytes());
    EXPECT_EQ(outcome.output, expanding("A.TXT") + "Warning!  Encountered bad archive header!\r\nSkipped " +
                                  std::to_string(length) + " bytes.\r\n" + expanding("B.TXT"))
        << length;
    EXPECT_EQ(sfx.read("B.TXT"), bytes_of("b")) << length;
  }
}

TEST(Extraction, QuestionMarkSwitchShowsTheUsageAndOpensNothing) {
  const Bytes archive =
      ArchiveBuilder().stored("A.TXT", bytes_of("a")).end_marker().comment(0, "Hello").records_end().bytes();
  const std::vector<std::string> tails[] = {{"/?"}, {"DEST", "/?"}, {"/?", "DEST"}, {"/w", "/?"}, {"/?x"}};
  for (const auto& tail : tails) {
    SfxRun sfx;
    const auto outcome = sfx.run(archive, tail);
    const std::string& usage = outcome.output;
    EXPECT_EQ(outcome.exit_code, 0) << tail.front();
    EXPECT_TRUE(usage.starts_with("Usage: [folder] ")) << usage;
    for (const char* part : {"/W", "/P", "/N", "/T", "Exit: 0 ", " 1 ", " 2 ", " 7 "}) {
      EXPECT_NE(usage.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(std::count(usage.begin(), usage.end(), '\n'), 2) << usage;
    EXPECT_TRUE(usage.ends_with("\r\n")) << usage;
    EXPECT_EQ(usage.find("Hello"), std::string::npos) << tail.front();
    EXPECT_TRUE(sfx.listing().empty()) << tail.front();
  }
  // Under DOS 2 an opened archive would be MELDOR.EXE, which is not there.
  SfxRun sfx;
  sfx.config.version = {2, 0};
  EXPECT_EQ(sfx.run(archive, {"/?"}).exit_code, 0);
}

TEST(Extraction, OtherUnknownSwitchesAreIgnored) {
  SfxRun sfx;
  const auto outcome = sfx.run(ArchiveBuilder().stored("A.TXT", bytes_of("a")).end_marker().bytes(),
                               {"/X", "/H", "/-", "OUT"});
  EXPECT_EQ(outcome.output, expanding("OUT\\A.TXT"));
  EXPECT_EQ(outcome.exit_code, 0);
}

TEST(Extraction, UnsupportedMethodsArePassedOver) {
  SfxRun sfx;
  const auto outcome = sfx.run(ArchiveBuilder()
                                   .entry({"FIVE.DAT", 5, {1, 2, 3}, 3, 0, 0, 0, 3})
                                   .entry({"ONE.DAT", 1, {4}, 1, 0, 0, 0, 1})
                                   .stored("OK.TXT", bytes_of("ok"))
                                   .end_marker()
                                   .bytes());
  EXPECT_EQ(outcome.output,
            "compression type 5 not supported.\r\ncompression type 1 not supported.\r\n" + expanding("OK.TXT"));
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(sfx.listing(), std::vector<std::string>{"OK.TXT"});
}

TEST(Extraction, EmptyEntryGetsAFullBarAndAnEmptyFile) {
  SfxRun sfx;
  const auto outcome = sfx.run(ArchiveBuilder().stored("EMPTY.DAT", {}).end_marker().bytes());
  EXPECT_EQ(outcome.output, expanding("EMPTY.DAT"));
  EXPECT_TRUE(fs::exists(sfx.file("EMPTY.DAT")));
  EXPECT_EQ(fs::file_size(sfx.file("EMPTY.DAT")), 0u);
}

// With a 1,024-byte input buffer a stored entry of 2,500 bytes takes three reads,
// and the bar fills in the steps 4, 8 and 10 cells.
TEST(Extraction, SmallBuffersReadStoredDataInBlocks) {
  SfxRun sfx;
  sfx.config.free_block_target = dos::host::FreeBlockTarget{900, 1024, {2514}};
  const Bytes exact = pattern_bytes(1024), over = pattern_bytes(1025, 2), three = pattern_bytes(2500, 3);
  const auto outcome = sfx.run(ArchiveBuilder()
                                   .stored("EXACT.BIN", exact)
                                   .stored("OVER.BIN", over)
                                   .stored("THREE.BIN", three)
                                   .end_marker()
                                   .bytes());
  const std::string back10(10, '\x08');
  EXPECT_EQ(outcome.output, "Expanding EXACT.BIN" + whole_bar() + "Expanding OVER.BIN" + BAR_START +
                                std::string(9, '\xDB') + "\xDB" + back10 + "Finished. \r\n" + "Expanding THREE.BIN" +
                                BAR_START + std::string(4, '\xDB') + std::string(4, '\xDB') +
                                std::string(2, '\xDB') + back10 + "Finished. \r\n");
  EXPECT_EQ(sfx.read("EXACT.BIN"), exact);
  EXPECT_EQ(sfx.read("OVER.BIN"), over);
  EXPECT_EQ(sfx.read("THREE.BIN"), three);
}

TEST(Extraction, ExistingFilesAndTheOverwriteQuestion) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string keys;
    std::string output;
    std::string content;
  };
  const Case cases[] = {
      {"/W replaces without asking", {"/W"}, "", expanding("A.TXT"), "new"},
      {"answered Y", {}, "Y", "A.TXT exists.  Overwrite it? [Y/N]:Y\r\n" + expanding("A.TXT"), "new"},
      {"answered N after other keys", {}, "xn", "A.TXT exists.  Overwrite it? [Y/N]:xn\r\n", "old"},
  };
  for (const auto& c : cases) {
    SfxRun sfx;
    sfx.write("A.TXT", bytes_of("old"));
    const auto before = fs::last_write_time(sfx.file("A.TXT"));
    const auto outcome = sfx.run(ArchiveBuilder().stored("A.TXT", bytes_of("new")).end_marker().bytes(),
                                 c.arguments, c.keys);
    EXPECT_EQ(outcome.output, c.output) << c.what;
    EXPECT_EQ(outcome.exit_code, 0) << c.what;
    EXPECT_EQ(sfx.read("A.TXT"), bytes_of(c.content)) << c.what;
    if (c.content == "old") {
      EXPECT_EQ(fs::last_write_time(sfx.file("A.TXT")), before) << c.what;
    }
  }
}

TEST(Extraction, ReadOnlyFileOrDirectoryInTheWayFailsItsEntryOnly) {
  SfxRun sfx;
  sfx.write("RO.TXT", bytes_of("keep"));
  fs::permissions(sfx.file("RO.TXT"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directory(sfx.file("DIR.TXT"));
  const auto outcome = sfx.run(ArchiveBuilder()
                                   .stored("RO.TXT", bytes_of("new"))
                                   .stored("DIR.TXT", bytes_of("new"))
                                   .stored("LAST.TXT", bytes_of("last"))
                                   .end_marker()
                                   .bytes(),
                               {}, "Y");
  EXPECT_EQ(outcome.output, "RO.TXT exists.  Overwrite it? [Y/N]:Y\r\nCould not open RO.TXT\r\n"
                            "Could not open DIR.TXT\r\n" + expanding("LAST.TXT"));
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(sfx.read("RO.TXT"), bytes_of("keep"));
}

TEST(Extraction, StoredPathsMakeTheirDirectoriesOneByOne) {
  SfxRun sfx;
  const auto outcome = sfx.run(ArchiveBuilder()
                                   .stored("DEEP.TXT", bytes_of("deep"))
                                   .stored("TOP.TXT", bytes_of("top"))
                                   .end_marker()
                                   .path(1, "A\\B\\C\\")
                                   .records_end()
                                   .bytes(),
                               {"/P", "OUT"});
  EXPECT_EQ(outcome.output, expanding("OUT\\A\\B\\C\\DEEP.TXT") + expanding("OUT\\TOP.TXT"));
  EXPECT_EQ(sfx.read("OUT/A/B/C/DEEP.TXT"), bytes_of("deep"));
  EXPECT_EQ(sfx.read("OUT/TOP.TXT"), bytes_of("top"));
}

TEST(Extraction, CrcMismatchDeletesTheFileAndTheWalkGoesOn) {
  SfxRun sfx;
  test_support::EntryFields damaged{"BAD.BIN", 2, pattern_bytes(3000), 3000, 0, 0, 0, 3000};
  damaged.crc = static_cast<uint16_t>(test_support::crc_of(damaged.data) ^ 1);
  const auto outcome =
      sfx.run(ArchiveBuilder().entry(damaged).stored("GOOD.TXT", bytes_of("good")).end_marker().bytes());
  EXPECT_EQ(outcome.output, "Expanding BAD.BIN" + whole_bar("CRC mismatch, file damaged.\r\n") + expanding("GOOD.TXT"));
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(sfx.listing(), std::vector<std::string>{"GOOD.TXT"});
}

TEST(Extraction, FullDiskStopsTheRunAndLeavesNoPartialFile) {
  SfxRun sfx;
  sfx.config.disk_free_bytes = 1000;
  const Bytes archive =
      ArchiveBuilder().stored("BIG.BIN", pattern_bytes(5000)).stored("NEXT.TXT", bytes_of("next")).end_marker().bytes();
  const auto outcome = sfx.run(archive);
  EXPECT_EQ(outcome.output, "Expanding BIG.BIN" + BAR_START + "Disk full or write error\r\n");
  EXPECT_EQ(outcome.exit_code, 7);
  EXPECT_TRUE(sfx.listing().empty());
}

TEST(Extraction, ArchiveCutShortInsideTheData) {
  SfxRun sfx;
  Bytes archive = ArchiveBuilder().stored("CUT.BIN", pattern_bytes(100)).bytes();
  archive.resize(archive.size() - 40);
  const auto outcome = sfx.run(archive);
  EXPECT_EQ(outcome.output, "Expanding CUT.BIN" + BAR_START + std::string(6, '\xDB') + std::string(6, '\x08') +
                                "CRC mismatch, file damaged.\r\nWarning!  Encountered bad archive header!\r\n");
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_TRUE(sfx.listing().empty());
}

// Each component is judged as DOS will read it: the variants of a name DOS
// reads as "..", as a device or as nothing are refused like the name itself.
TEST(Extraction, UnsafeNamesAndPathsAreRefused) {
  struct Case {
    std::string name;
    std::string path;  // stored path, used with /P
  };
  const Case cases[] = {
      {"..", ""},
      {"X.TXT", "..\\"},
      {"X.TXT", "A\\..\\..\\"},
      {"X.TXT", ".. \\"},
      {"X.TXT", ".. \\.. \\"},
      {"X.TXT", " ..\\"},
      {"X.TXT", ". .\\"},
      {"X.TXT", "...\\"},
      {"X.TXT", "SUB\\....\\"},
      {".", ""},
      {". ", ""},
      {"X.TXT", ".\\"},
      {"X.TXT", "\\TMP\\"},
      {"X.TXT", "/tmp/"},
      {"X.TXT", "C:\\"},
      {"C:X.TXT", ""},
      {"A\\X.TXT", ""},
      {"A/X.TXT", ""},
      {"", "SUB\\"},
      {"   ", ""},
      {"X.TXT", "   \\"},
      {"X.TXT", "SUB\\\\"},
      {".TXT", ""},
      {"?.TXT", ""},
      {"A*.TXT", ""},
      {"A+B.TXT", ""},
      {"A\"B.TXT", ""},
      {"A<B.TXT", ""},
      {"A|B", ""},
      {"A;B", ""},
      {"A,B", ""},
      {"A=B", ""},
      {"[AB]", ""},
      {"A\x01.TXT", ""},
      {"A\x7F.TXT", ""},
      {"X.TXT", "S\tB\\"},
      {"A.B.C", ""},
      {"A..", ""},
      {"X.TXT", "A.B.C\\"},
      {"CON", ""},
      {"CON ", ""},
      {" CON", ""},
      {"C O N", ""},
      {"CON.", ""},
      {"CON . .", ""},
      {"CON.TXT", ""},
      {"con .t x t", ""},
      {"nul.txt", ""},
      {"AUX ", ""},
      {"PRN", ""},
      {"COM1", ""},
      {"LPT3.DOC", ""},
      {"CLOCK$", ""},
      {"X.TXT", "LPT1\\"},
      {"X.TXT", "SUB\\AUX .X\\"},
      {"X.TXT", "nul\\"},
      {"read me.txt", ""},
      {"CON     X", ""},
      {"X.TXT", "sub \\"},
  };
  for (const auto& c : cases) {
    SfxRun sfx;
    ArchiveBuilder archive;
    archive.stored(c.name, bytes_of("x")).stored("SAFE.TXT", bytes_of("s")).end_marker();
    if (!c.path.empty()) archive.path(1, c.path);
    archive.records_end();
    const auto outcome = sfx.run(archive.bytes(), {"/P", "OUT"});
    const std::string what = "'" + c.path + "' + '" + c.name + "'";
    EXPECT_EQ(outcome.output, "Unsafe name, not extracted: " + c.path + c.name + "\r\n" + expanding("OUT\\SAFE.TXT"))
        << what;
    EXPECT_EQ(outcome.exit_code, 1) << what;
    EXPECT_EQ(sfx.listing(), (std::vector<std::string>{"OUT/", "OUT/SAFE.TXT"})) << what;
  }
}

// A symbolic link in the way, to a file or a folder, and whether it leads
// anywhere or not, is a file that cannot be made: nothing is written
// through it, and the next entry follows.
TEST(Extraction, NothingIsWrittenThroughASymbolicLink) {
  SfxRun sfx;
  fs::create_directories(sfx.file("OUT"));
  fs::create_directories(sfx.root() / "outside");
  sfx.write("victim.txt", bytes_of("keep"));
  fs::create_symlink("../victim.txt", sfx.file("OUT/A.TXT"));
  fs::create_symlink("../missing.txt", sfx.file("OUT/B.TXT"));
  fs::create_symlink(sfx.root() / "outside", sfx.file("OUT/SUB"));
  ArchiveBuilder archive;
  archive.stored("A.TXT", bytes_of("a")).stored("B.TXT", bytes_of("b")).stored("C.TXT", bytes_of("c"));
  archive.stored("LAST.TXT", bytes_of("last")).end_marker().path(3, "SUB\\").records_end();
  const auto outcome = sfx.run(archive.bytes(), {"/P", "/W", "OUT"});
  EXPECT_EQ(outcome.output, "Could not open OUT\\A.TXT\r\nCould not open OUT\\B.TXT\r\n"
                            "Could not open OUT\\SUB\\C.TXT\r\n" + expanding("OUT\\LAST.TXT"));
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(sfx.read("victim.txt"), bytes_of("keep"));
  EXPECT_FALSE(fs::exists(sfx.file("missing.txt")));
  EXPECT_TRUE(fs::is_empty(sfx.root() / "outside"));
  EXPECT_EQ(sfx.read("OUT/LAST.TXT"), bytes_of("last"));
}

// The names the rule lets through are written as DOS writes them.
TEST(Extraction, SafeNamesAreWrittenInTheirDosForm) {
  struct Case {
    std::string name;
    std::string path;
    std::string written;  // host path under OUT
  };
  const Case cases[] = {
      {"LONGNAME.TEXT", "", "OUT/LONGNAME.TEX"},
      {"X.", "", "OUT/X"},
      {"X.TXT", "sub\\", "OUT/SUB/X.TXT"},
      {"X.TXT", "CONSOLE\\", "OUT/CONSOLE/X.TXT"},
      {"COM5", "", "OUT/COM5"},
      {"CONS.TXT", "", "OUT/CONS.TXT"},
  };
  for (const auto& c : cases) {
    SfxRun sfx;
    ArchiveBuilder archive;
    archive.stored(c.name, bytes_of("x")).end_marker();
    if (!c.path.empty()) archive.path(1, c.path);
    archive.records_end();
    const auto outcome = sfx.run(archive.bytes(), {"/P", "OUT"});
    EXPECT_EQ(outcome.exit_code, 0) << c.name;
    EXPECT_EQ(sfx.read(c.written), bytes_of("x")) << c.name;
  }
}

// The stored path and name overflow the output path behind the longest
// destination. DOS takes at most 79 characters of a path, so the next entry
// cannot be made there either: only the destination's folder, cut to 8
// characters, is.
TEST(Extraction, AnOutputPathTooLongIsRefused) {
  SfxRun sfx;
  const std::string destination(78, 'D');
  ArchiveBuilder archive;
  archive.stored("X.TXT", bytes_of("x")).stored("SAFE.TXT", bytes_of("s")).end_marker();
  archive.path(1, std::string(79, 'P')).records_end();
  const auto outcome = sfx.run(archive.bytes(), {"/P", destination});
  EXPECT_EQ(outcome.output, "Path too long, not extracted: X.TXT\r\nCould not open " + destination + "\\SAFE.TXT\r\n");
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(sfx.listing(), std::vector<std::string>{"DDDDDDDD/"});
}

// Case-blind lookups must not read the folder again for every new name:
// 65,534 files in one folder take seconds (ctest's time limit guards it).
TEST(Extraction, ManyFilesInOneFolderStayFast) {
  constexpr int FILES = 65534;
  ArchiveBuilder archive;
  char name[16];
  for (int i = 0; i < FILES; ++i) {
    std::snprintf(name, sizeof name, "f%05d.txt", i);
    archive.stored(name, bytes_of("x"));
  }
  archive.end_marker().records_end();
  SfxRun sfx;
  const auto outcome = sfx.run(archive.bytes(), {"/N"});
  EXPECT_EQ(outcome.exit_code, 0);
  const std::vector<std::string> files = sfx.listing();
  ASSERT_EQ(files.size(), static_cast<size_t>(FILES));
  EXPECT_EQ(files.front(), "F00000.TXT");
  EXPECT_EQ(files.back(), "F65533.TXT");
}

// One state block serves every compressed entry in turn: nothing of one
// entry's decoding may reach the next.
TEST(Extraction, EntriesOfEveryMethodShareTheStateBlock) {
  const Bytes text = bytes_of("the quick brown fox jumps over the lazy dog; the quick brown fox again. ");
  const Bytes noise = pattern_bytes(70000, 9);
  Bytes repeated;
  for (int i = 0; i < 400; ++i) repeated.insert(repeated.end(), text.begin(), text.end());
  struct Item {
    std::string name;
    uint8_t method;
    Bytes data;
  };
  const Item items[] = {
      {"E11.BIN", sfx::METHOD_HUFF_WINDOW, {}},      {"T11.TXT", sfx::METHOD_HUFF_WINDOW, repeated},
      {"N10.BIN", sfx::METHOD_LZW_RLE, noise},       {"T10.TXT", sfx::METHOD_LZW_RLE, repeated},
      {"N11.BIN", sfx::METHOD_HUFF_WINDOW, noise},   {"ONE11.BIN", sfx::METHOD_HUFF_WINDOW, {0x41}},
      {"S.BIN", sfx::METHOD_STORED, noise},          {"ONE10.BIN", sfx::METHOD_LZW_RLE, {0x90}},
  };
  ArchiveBuilder archive;
  std::string output;
  for (const auto& item : items) {
    Bytes encoded = item.data;
    if (item.method == sfx::METHOD_LZW_RLE) encoded = codecs::lzw_rle_encode(item.data.data(), item.data.size());
    if (item.method == sfx::METHOD_HUFF_WINDOW) {
      encoded = codecs::huff_window_encode(item.data.data(), item.data.size());
    }
    archive.encoded(item.name, item.method, encoded, item.data);
  }
  SfxRun sfx;
  const auto outcome = sfx.run(archive.end_marker().bytes(), {"OUT"});
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
  for (const auto& item : items) EXPECT_EQ(sfx.read("OUT/" + item.name), item.data) << item.name;
}

}  // namespace
