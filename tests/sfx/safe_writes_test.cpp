// Writes on the host that cannot destroy a user's file or land outside the
// destination: an overwrite that fails keeps the old file, the temporary it
// goes through never takes a file's place, only regular files are written,
// a hard link elsewhere keeps its bytes, and a folder swapped for a link
// while a kit extracts leads nowhere outside.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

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


std::string question(const std::string& path) { return path + " exists.  Overwrite it? [Y/N]:Y\r\n"; }

test_support::EntryFields stored_entry(const std::string& name, const Bytes& data, bool damaged) {
  const uint16_t crc = test_support::crc_of(data);
  return {name, 2, data, static_cast<uint32_t>(data.size()), 0x2E41, 0x6000,
          static_cast<uint16_t>(damaged ? crc ^ 1 : crc), static_cast<uint32_t>(data.size())};
}

// New data that fails its CRC or finds no room replaces nothing: the old
// file stays as it was, and no temporary is left beside it. The console
// shows what it shows for a new file.
TEST(SafeWrites, AFailedOverwriteKeepsTheOldFile) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string keys;
    bool damaged;
    std::optional<uint64_t> disk_free;
    std::string output;
    int exit_code;
  };
  const std::string crc_bar = whole_bar("CRC mismatch, file damaged.\r\n");
  const Case cases[] = {
      {"/W, CRC mismatch", {"/W"}, "", true, {}, "Expanding A.TXT" + crc_bar, 1},
      {"Y, CRC mismatch", {}, "Y", true, {}, question("A.TXT") + "Expanding A.TXT" + crc_bar, 1},
      {"/W, disk full", {"/W"}, "", false, 1000, "Expanding A.TXT" + BAR_START + "Disk full or write error\r\n", 7},
      {"Y, disk full", {}, "Y", false, 1000,
       question("A.TXT") + "Expanding A.TXT" + BAR_START + "Disk full or write error\r\n", 7},
  };
  for (const Case& c : cases) {
    SfxRun sfx;
    sfx.config.disk_free_bytes = c.disk_free;
    sfx.write("A.TXT", bytes_of("old"));
    const Bytes archive =
        ArchiveBuilder().entry(stored_entry("A.TXT", pattern_bytes(5000), c.damaged)).end_marker().bytes();
    const auto outcome = sfx.run(archive, c.arguments, c.keys);
    EXPECT_EQ(outcome.output, c.output) << c.what;
    EXPECT_EQ(outcome.exit_code, c.exit_code) << c.what;
    EXPECT_EQ(sfx.read("A.TXT"), bytes_of("old")) << c.what;
    EXPECT_EQ(sfx.listing(), std::vector<std::string>{"A.TXT"}) << c.what;
  }
}

// The temporary takes a name that nothing holds: a file left by an earlier
// run, or an entry's own old file of that name, is never written over.
TEST(SafeWrites, TheTemporaryNeverTakesAFilesPlace) {
  struct Case {
    const char* what;
    std::vector<std::string> taken;  // existing names besides A.TXT
    std::string entry;
    std::string output;
    std::string content;  // of the entry's file afterwards
  };
  std::vector<std::string> all_ten;
  for (char digit = '0'; digit <= '9'; ++digit) {
    std::string name = "MELDOR$0.$$$";
    name[7] = digit;
    all_ten.push_back(name);
  }
  const Case cases[] = {
      {"a temporary left behind", {"MELDOR$0.$$$"}, "A.TXT", expanding("A.TXT"), "new"},
      {"an entry of the temporary's name", {}, "MELDOR$0.$$$", expanding("MELDOR$0.$$$"), "new"},
      {"every temporary name taken", all_ten, "A.TXT", "Could not open A.TXT\r\n", "old"},
  };
  for (const Case& c : cases) {
    SfxRun sfx;
    sfx.write("A.TXT", bytes_of("old"));
    sfx.write("MELDOR$0.$$$", bytes_of("old"));
    for (const std::string& name : c.taken) sfx.write(name, bytes_of("taken"));
    const auto outcome = sfx.run(ArchiveBuilder().stored(c.entry, bytes_of("new")).end_marker().bytes(), {"/W"});
    EXPECT_EQ(outcome.output, c.output) << c.what;
    EXPECT_EQ(sfx.read(c.entry), bytes_of(c.content)) << c.what;
    std::vector<std::string> expected = c.taken;
    expected.push_back("A.TXT");
    if (c.taken.empty()) expected.push_back("MELDOR$0.$$$");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sfx.listing(), expected) << c.what;
    for (const std::string& name : c.taken) EXPECT_EQ(sfx.read(name), bytes_of("taken")) << c.what << " " << name;
  }
}

// A replaced file gets the entry's date and keeps none of the old bytes.
TEST(SafeWrites, AReplacedFileHasTheEntrysBytesAndDate) {
  SfxRun sfx;
  sfx.write("A.TXT", pattern_bytes(9000));
  const Bytes data = pattern_bytes(100);
  const auto outcome = sfx.run(ArchiveBuilder().entry(stored_entry("A.TXT", data, false)).end_marker().bytes(), {"/W"});
  EXPECT_EQ(outcome.output, expanding("A.TXT"));
  EXPECT_EQ(sfx.read("A.TXT"), data);
  struct stat info;
  ASSERT_EQ(stat(sfx.file("A.TXT").c_str(), &info), 0);
  struct tm when;
  localtime_r(&info.st_mtime, &when);
  // 0x2E41: 2003-02-01; 0x6000: 12:00:00.
  EXPECT_EQ(when.tm_year + 1900, 2003);
  EXPECT_EQ(when.tm_mon + 1, 2);
  EXPECT_EQ(when.tm_mday, 1);
  EXPECT_EQ(when.tm_hour, 12);
}

// What stands in an entry's place and is no regular file is refused as DOS
// refuses a file it may not write, asked about or not; it is left as it was
// and the next entry follows.
TEST(SafeWrites, OnlyRegularFilesAreWritten) {
  struct Kind {
    const char* what;
    std::function<int(const fs::path&)> make;  // a descriptor to close afterwards, or -1
    bool needs_root;
  };
  const Kind kinds[] = {
      {"a FIFO with a reader",
       [](const fs::path& at) {
         EXPECT_EQ(mkfifo(at.c_str(), 0600), 0);
         return open(at.c_str(), O_RDONLY | O_NONBLOCK);
       },
       false},
      {"a socket",
       [](const fs::path& at) {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strncpy(address.sun_path, at.c_str(), sizeof address.sun_path - 1);
         EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << at;
         return fd;
       },
       false},
      {"a character device",
       [](const fs::path& at) {
         EXPECT_EQ(mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
         return -1;
       },
       true},
  };
  for (const Kind& kind : kinds) {
    if (kind.needs_root && geteuid() != 0) {
      std::printf("%s: skipped, making one needs root\n", kind.what);
      continue;
    }
    for (const bool ask : {false, true}) {
      SfxRun sfx;
      // A short folder name: a socket's path has room for 107 bytes.
      const int kept = kind.make(sfx.file("X"));
      const Bytes archive =
          ArchiveBuilder().stored("X", pattern_bytes(100)).stored("NEXT.TXT", bytes_of("next")).end_marker().bytes();
      const auto outcome = sfx.run(archive, ask ? std::vector<std::string>{} : std::vector<std::string>{"/W"},
                                   ask ? "Y" : "");
      const std::string what = std::string(kind.what) + (ask ? ", answered Y" : ", /W");
      EXPECT_EQ(outcome.output, (ask ? question("X") : "") + "Could not open X\r\n" + expanding("NEXT.TXT")) << what;
      EXPECT_EQ(outcome.exit_code, 1) << what;
      struct stat info;
      ASSERT_EQ(lstat(sfx.file("X").c_str(), &info), 0) << what;
      EXPECT_FALSE(S_ISREG(info.st_mode)) << what;
      if (kept >= 0) {
        char got;
        EXPECT_LE(read(kept, &got, 1), 0) << what << ": bytes went in";
        close(kept);
      }
    }
  }
}

// The file in the destination is a hard link to one outside it: the entry
// gives the name a new file, and the one outside keeps its bytes, whether
// the run overwrites with /W or is answered Y.
TEST(SafeWrites, AHardLinkOutsideKeepsItsBytes) {
  for (const bool ask : {false, true}) {
    SfxRun sfx;
    fs::create_directories(sfx.file("OUT"));
    fs::create_directories(sfx.root() / "outside");
    const fs::path victim = sfx.root() / "outside" / "victim.txt";
    FILE* out = fopen(victim.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    fputs("keep", out);
    fclose(out);
    fs::create_hard_link(victim, sfx.file("OUT/A.TXT"));
    const auto outcome = sfx.run(ArchiveBuilder().stored("A.TXT", bytes_of("new")).end_marker().bytes(),
                                 ask ? std::vector<std::string>{"OUT"} : std::vector<std::string>{"/W", "OUT"},
                                 ask ? "Y" : "");
    EXPECT_EQ(outcome.output, (ask ? question("OUT\\A.TXT") : "") + expanding("OUT\\A.TXT")) << ask;
    EXPECT_EQ(sfx.read("OUT/A.TXT"), bytes_of("new")) << ask;
    EXPECT_EQ(sfx.read("../outside/victim.txt"), bytes_of("keep")) << ask;
  }
}

// A thread swaps the folder the entries go to for a link to a folder outside,
// back and forth, while 2,000 entries are extracted into it. Each entry
// lands in the folder or is refused; none lands outside.
TEST(SafeWrites, AFolderSwappedForALinkLeadsNowhereOutside) {
  SfxRun sfx;
  fs::create_directories(sfx.file("OUT/SUB"));
  const fs::path outside = sfx.root() / "outside";
  fs::create_directories(outside);
  fs::create_directory_symlink(outside, sfx.file("OUT/LINK"));
  constexpr int ENTRIES = 2000;
  ArchiveBuilder archive;
  for (int i = 0; i < ENTRIES; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%d.TXT", i);
    archive.stored(name, bytes_of("x"));
  }
  archive.end_marker();
  for (int i = 0; i < ENTRIES; ++i) archive.path(static_cast<uint16_t>(i + 1), "SUB\\");
  archive.records_end();

  std::atomic<bool> stop{false};
  std::atomic<long> swaps{0};
  const std::string folder = sfx.file("OUT/SUB").string();
  const std::string link = sfx.file("OUT/LINK").string();
  std::thread swapper([&] {
    while (!stop.load()) {
      if (renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
    }
  });
  const auto outcome = sfx.run(archive.bytes(), {"/P", "/N", "/W", "OUT"});
  stop = true;
  swapper.join();
  EXPECT_GT(swaps.load(), 100);
  EXPECT_LE(outcome.exit_code, 1);
  std::vector<std::string> landed;
  for (const auto& entry : fs::directory_iterator(outside)) landed.push_back(entry.path().filename().string());
  EXPECT_TRUE(landed.empty()) << landed.size() << " files outside, the first " << landed.front();
}

}  // namespace
