// Whole runs with /T: every entry is expanded and checked as extraction
// would check it, with extraction's reports and exit level, and nothing on
// the disk changes: no file created, opened for writing, dated, renamed or
// deleted, no folder made.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "codecs/encoders/encoders.h"
#include "dos/host/file_system.h"
#include "dos/host/host_file_system.h"
#include "sfx/archive_format.h"
#include "console_text.h"
#include "memory_sfx_run.h"
#include "sfx_run.h"

using test_support::ArchiveBuilder;
using test_support::BAR_START;
using test_support::Bytes;
using test_support::bytes_of;
using test_support::expanding;
using test_support::MemorySfxRun;
using test_support::SfxOutcome;
using test_support::SfxRun;
using test_support::tested;
using test_support::TESTED_OK;
using test_support::whole_bar;

namespace {

namespace fs = std::filesystem;
using namespace dos::host;

// The host's file system, with every call that would change what it stores
// written down.
class WatchedFileSystem : public FileSystem {
 public:
  std::vector<std::string> changes;

  Lookup find(const std::string& path) override { return inner_->find(path); }
  Opened open(const std::string& path, uint8_t access_mode) override {
    if ((access_mode & 7) != 0) changes.push_back("open for writing " + path);
    return inner_->open(path, access_mode);
  }
  Opened create(const std::string& path, bool read_only, bool only_new) override {
    changes.push_back("create " + path);
    return inner_->create(path, read_only, only_new);
  }
  uint16_t make_directory(const std::string& path) override {
    changes.push_back("make directory " + path);
    return inner_->make_directory(path);
  }
  uint16_t remove(const std::string& path) override {
    changes.push_back("remove " + path);
    return inner_->remove(path);
  }
  uint16_t rename(const std::string& from, const std::string& to) override {
    changes.push_back("rename " + from + " " + to);
    return inner_->rename(from, to);
  }
  Transfer read(int file, uint8_t* buffer, uint16_t count) override { return inner_->read(file, buffer, count); }
  Transfer write(int file, const uint8_t* buffer, uint16_t count) override {
    changes.push_back("write");
    return inner_->write(file, buffer, count);
  }
  uint16_t truncate(int file) override {
    changes.push_back("truncate");
    return inner_->truncate(file);
  }
  Position seek(int file, int64_t distance, dos::SeekMethod method) override {
    return inner_->seek(file, distance, method);
  }
  uint16_t set_stamp(int file, dos::DosStamp stamp) override {
    changes.push_back("set date");
    return inner_->set_stamp(file, stamp);
  }
  dos::Result device_information(int file) override { return inner_->device_information(file); }
  void close(int file) override { inner_->close(file); }

 private:
  std::shared_ptr<FileSystem> inner_ = make_host_file_system();
};

// Every file and folder under `root`, with a file's bytes and time.
using Snapshot = std::map<std::string, std::pair<Bytes, fs::file_time_type>>;
Snapshot snapshot(const fs::path& root) {
  Snapshot items;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    Bytes data;
    if (item.is_regular_file()) {
      std::FILE* f = std::fopen(item.path().c_str(), "rb");
      for (int c; (c = std::fgetc(f)) != EOF;) data.push_back(static_cast<uint8_t>(c));
      std::fclose(f);
    }
    items[fs::relative(item.path(), root).string()] = {data, item.last_write_time()};
  }
  return items;
}

// A run with /T (among `arguments`) on the watched file system: its outcome,
// and what it changed, in the calls it made and in the working folder.
struct TestRun {
  SfxOutcome outcome;
  std::vector<std::string> changes;
  bool folder_unchanged;
};

TestRun test_run(SfxRun& sfx, const Bytes& archive, const std::vector<std::string>& arguments,
                 const std::string& keys = "") {
  auto watched = std::make_shared<WatchedFileSystem>();
  sfx.config.file_system = watched;
  const Snapshot before = snapshot(sfx.work());
  const SfxOutcome outcome = sfx.run(archive, arguments, keys);
  return {outcome, watched->changes, snapshot(sfx.work()) == before};
}

// The same text with the words of a test where extraction has its own.
std::string as_tested(std::string text) {
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"Expanding ", "Testing "},
                                 {"Finished. \r\n", TESTED_OK}}) {
    for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
  }
  return text;
}

Bytes text_of(size_t lines) {
  Bytes text;
  for (size_t i = 0; i < lines; ++i) {
    const Bytes line = bytes_of("line " + std::to_string(i % 97) + " of the sample text, again and again\r\n");
    text.insert(text.end(), line.begin(), line.end());
  }
  return text;
}

// A kit of every method, with a stored path and a comment.
Bytes sound_kit() {
  const Bytes text = text_of(300);
  const Bytes m10 = codecs::lzw_rle_encode(text.data(), text.size());
  const Bytes m11 = codecs::huff_window_encode(text.data(), text.size());
  return ArchiveBuilder()
      .stored("A.TXT", bytes_of("new"))
      .encoded("T10.TXT", sfx::METHOD_LZW_RLE, m10, text)
      .encoded("T11.TXT", sfx::METHOD_HUFF_WINDOW, m11, text)
      .end_marker()
      .comment(0, "Hello")
      .path(3, "SUB\\")
      .records_end()
      .bytes();
}

TEST(TestSwitch, ASoundKitTestsCleanAndChangesNothing) {
  const std::string comment = "Hello\r\n";
  const std::string flat = tested("A.TXT") + tested("T10.TXT") + tested("T11.TXT");
  const std::string with_paths = tested("A.TXT") + tested("T10.TXT") + tested("SUB\\T11.TXT");
  struct Case {
    std::vector<std::string> arguments;
    std::string keys;
    std::string output;
  };
  const Case cases[] = {
      {{"/T"}, "Y", comment + "Continue? [Y/N]:Y\r\n" + flat},
      {{"/t", "/P", "/N"}, "", comment + with_paths},
      // A destination and /W change nothing: no folder, no overwrite.
      {{"/T", "/W", "/P", "/N", "NEWDIR"}, "", comment + with_paths},
      {{"OLD", "/Test", "/N"}, "", comment + flat},
      {{"/T"}, "N", comment + "Continue? [Y/N]:N\r\n"},
  };
  for (const auto& c : cases) {
    SfxRun sfx;
    // A file of an entry's name, and one of the folder's: no question, untouched.
    sfx.write("A.TXT", bytes_of("old"));
    sfx.write("OLD/T10.TXT", bytes_of("old"));
    const TestRun run = test_run(sfx, sound_kit(), c.arguments, c.keys);
    const std::string what = c.arguments.front() + " " + c.arguments.back() + " keys " + c.keys;
    EXPECT_EQ(run.outcome.output, c.output) << what;
    EXPECT_EQ(run.outcome.exit_code, 0) << what;
    EXPECT_EQ(run.changes, std::vector<std::string>{}) << what;
    EXPECT_TRUE(run.folder_unchanged) << what;
  }
}

Bytes with_byte_changed(Bytes archive, size_t at) {
  archive[at] ^= 0x20;
  return archive;
}

// Damage and refusals: the test reports each as extraction of the same kit
// reports it, in the same words, and ends with the same exit level.
TEST(TestSwitch, DamageAndRefusalsAreReportedAsExtractionReportsThem) {
  const Bytes text = text_of(200);
  const Bytes m10 = codecs::lzw_rle_encode(text.data(), text.size());
  const Bytes m11 = codecs::huff_window_encode(text.data(), text.size());
  const Bytes next = ArchiveBuilder().stored("NEXT.TXT", bytes_of("next")).bytes();
  const auto kit = [&](ArchiveBuilder first) { return first.raw(next).end_marker().bytes(); };
  constexpr size_t DATA = sfx::ENTRY_HEADER_SIZE;  // the first entry's first data byte
  const std::string crc_mismatch = "CRC mismatch, file damaged.\r\n";
  Bytes cut = ArchiveBuilder().stored("CUT.BIN", text).bytes();
  cut.resize(cut.size() - 100);
  struct Case {
    const char* what;
    Bytes archive;
    std::vector<std::string> arguments;
    std::string head, tail;  // of the test's output
    int exit_code;
  };
  const Case cases[] = {
      {"a stored entry with a data byte changed",
       with_byte_changed(kit(ArchiveBuilder().stored("BAD.TXT", text)), DATA + 500), {},
       "Testing BAD.TXT" + whole_bar(crc_mismatch), tested("NEXT.TXT"), 1},
      {"a method 10 entry with a data byte changed",
       with_byte_changed(kit(ArchiveBuilder().encoded("BAD10.TXT", sfx::METHOD_LZW_RLE, m10, text)), DATA + 300),
       {}, "Testing BAD10.TXT" + BAR_START, crc_mismatch + tested("NEXT.TXT"), 1},
      {"a method 11 entry with a data byte changed",
       with_byte_changed(kit(ArchiveBuilder().encoded("BAD11.TXT", sfx::METHOD_HUFF_WINDOW, m11, text)), DATA + 300),
       {}, "Testing BAD11.TXT" + BAR_START, crc_mismatch + tested("NEXT.TXT"), 1},
      {"an unsafe stored path",
       ArchiveBuilder().stored("X.TXT", bytes_of("x")).raw(next).end_marker().path(1, "..\\").records_end().bytes(),
       {"/P"}, "Unsafe name, not extracted: ..\\X.TXT\r\n", tested("NEXT.TXT"), 1},
      {"a device name", kit(ArchiveBuilder().stored("CON.TXT", bytes_of("x"))), {},
       "Unsafe name, not extracted: CON.TXT\r\n", tested("NEXT.TXT"), 1},
      {"a kit cut short inside the data", cut, {},
       "Testing CUT.BIN" + BAR_START + std::string(9, '\xDB') + std::string(9, '\x08') + crc_mismatch,
       "Warning!  Encountered bad archive header!\r\n", 1},
      {"garbage between entries", kit(ArchiveBuilder().stored("A.TXT", bytes_of("a")).raw({1, 2, 3, 4, 5})), {},
       tested("A.TXT") + "Warning!  Encountered bad archive header!\r\nSkipped 5 bytes.\r\n", tested("NEXT.TXT"),
       1},
  };
  for (const auto& c : cases) {
    std::vector<std::string> test_arguments = c.arguments;
    test_arguments.push_back("/T");
    SfxRun testing;
    const TestRun run = test_run(testing, c.archive, test_arguments);
    SfxRun extracting;
    const SfxOutcome extracted = extracting.run(c.archive, c.arguments);
    const std::string& output = run.outcome.output;
    EXPECT_EQ(output, as_tested(extracted.output)) << c.what;
    EXPECT_TRUE(output.starts_with(c.head)) << c.what << ": " << output;
    EXPECT_TRUE(output.ends_with(c.tail)) << c.what << ": " << output;
    EXPECT_GE(output.size(), c.head.size() + c.tail.size()) << c.what;
    EXPECT_EQ(run.outcome.exit_code, c.exit_code) << c.what;
    EXPECT_EQ(extracted.exit_code, c.exit_code) << c.what;
    EXPECT_EQ(run.changes, std::vector<std::string>{}) << c.what;
    EXPECT_TRUE(run.folder_unchanged) << c.what;
  }
}

// Names are judged where extraction would write them: behind a destination
// too long for the stored path, the entry is refused, though the folder is
// never made; the next entry, which DOS could not create there, tests sound.
TEST(TestSwitch, NamesAreJudgedAtTheDestination) {
  const std::string destination(78, 'D');
  const Bytes archive = ArchiveBuilder().stored("X.TXT", bytes_of("x")).stored("SAFE.TXT", bytes_of("s"))
                            .end_marker().path(1, std::string(79, 'P')).records_end().bytes();
  SfxRun sfx;
  const TestRun run = test_run(sfx, archive, {"/T", "/P", destination});
  EXPECT_EQ(run.outcome.output, "Path too long, not extracted: X.TXT\r\n" + tested("SAFE.TXT"));
  EXPECT_EQ(run.outcome.exit_code, 1);
  EXPECT_EQ(run.changes, std::vector<std::string>{});
  EXPECT_TRUE(sfx.listing().empty());
}

// An entry of a method the program cannot expand leaves the exit level as
// extraction leaves it; its line names it, up to the 12 bytes of a name
// (a damaged header's field may lack its zero).
TEST(TestSwitch, AnUnsupportedMethodIsNamedOnItsLine) {
  test_support::EntryFields full{"ABCDEFGH.IJK", 5, {1}, 1, 0, 0, 0, 1};
  const Bytes archive = ArchiveBuilder().entry({"FIVE.DAT", 5, {1, 2, 3}, 3, 0, 0, 0, 3}).entry(full)
                            .stored("OK.TXT", bytes_of("ok")).end_marker().bytes();
  Bytes unterminated = archive;
  const size_t second_name = sfx::ENTRY_HEADER_SIZE + 3 + 2;
  unterminated[second_name + sfx::ENTRY_NAME_SIZE - 1] = 'Z';
  for (const Bytes& kit : {archive, unterminated}) {
    SfxRun sfx;
    const TestRun run = test_run(sfx, kit, {"/T"});
    EXPECT_EQ(run.outcome.output, "Testing FIVE.DAT compression type 5 not supported.\r\n"
                                  "Testing ABCDEFGH.IJK compression type 5 not supported.\r\n" + tested("OK.TXT"));
    EXPECT_EQ(run.outcome.exit_code, 0);
    EXPECT_EQ(run.changes, std::vector<std::string>{});
  }
}

// A device that find-first finds is refused as extraction refuses it, and
// nothing reaches it.
TEST(TestSwitch, ADeviceThatFindFirstFindsIsRefused) {
  auto files = std::make_shared<MemoryFileSystem>();
  const auto& device = files->install_device("EMMXXXX0", true);
  MemorySfxRun sfx(ArchiveBuilder().stored("EMMXXXX0.TXT", bytes_of("data")).stored("NEXT.TXT", bytes_of("next"))
                       .end_marker().bytes(),
                   files);
  const SfxOutcome outcome = sfx.run({"/T"}, "");
  EXPECT_EQ(outcome.output, "Unsafe name, not extracted: EMMXXXX0.TXT\r\n" + tested("NEXT.TXT"));
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_TRUE(device.data.empty());
  EXPECT_EQ(files->node("\\WORK\\NEXT.TXT"), nullptr);
}

}  // namespace
