/*
 * Writes archives in each supported format and reads them back, with the project's own reader and
 * with the system's unzip, tar and, if present, 7z. Reading takes two steps: list_zip_tar gives
 * the members and refusals, then a ZipTarMembers on the same path is told which members to expect
 * and returns their bytes by index. Other tests cover the zip comment, output that fails, archives
 * made by outside tools, several threads reading at once, and an archive replaced between the two
 * steps. The outside tools run through the shell inside a scratch folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pack/kit/zip_tar.h"
#include "test_files.h"

namespace pack {
namespace {
namespace fs = std::filesystem;

// The largest 64-bit value, so no member can be over the limit.
constexpr uint64_t NO_LIMIT = UINT64_MAX;

// What a shell command prints, and its exit status.
std::string run_command(const std::string& command, int& status) {
  // Standard output alone is collected; a caller who wants error messages too adds 2>&1 to the
  // command. If the pipe cannot be opened the status is -1 and the output empty.
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return output;
  }
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  // Called once the output has been read to its end. It waits for the command to finish and
  // returns its status, which is 0 just when the command exited with 0.
  status = pclose(pipe);
  return output;
}

// Whether the shell finds the program.
bool command_exists(const std::string& name) {
  // The name goes to the shell unquoted, so it must be a plain word. A pipe that could not be
  // opened also counts as not found, as its status is -1.
  int status = 0;
  run_command("command -v " + name + " >/dev/null", status);
  return status == 0;
}

using test_support::bytes_of;

// Every listed file's bytes, read in turn as create reads them.
std::vector<std::vector<uint8_t>> member_bytes(const fs::path& file, const ZipTarContents& contents) {
  ZipTarMembers members(file);
  // Members are added in the order of the listing, so index `at` below means the same file in
  // both.
  for (const ZipTarMember& member : contents.files) members.add(member);
  std::vector<std::vector<uint8_t>> all;
  for (size_t at = 0; at < contents.files.size(); ++at) {
    std::string error;
    all.push_back(members.read(at, error));
    EXPECT_EQ(error, "") << contents.files[at].path;
  }
  return all;
}

class ZipTar : public ::testing::Test {
 protected:
  // Writes `files` into `name` in the folder; returns its path.
  fs::path write_archive(const std::string& name, const std::vector<ZipTarFile>& files, const std::string& comment = "") {
    const fs::path path = folder_ / name;
    std::ofstream out(path, std::ios::binary);
    // The writer's callback refers to `out`, so `out` is declared first and outlives the writer.
    // The format pointer-style access requires a name with a known archive suffix.
    ZipTarWriter writer(*zip_tar_format_of(name), [&out](std::span<const uint8_t> bytes) {
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      // The stream's state after the write is the callback's answer, which is how a failed write
      // reaches the writer.
      return static_cast<bool>(out);
    }, comment);
    for (const ZipTarFile& file : files) EXPECT_TRUE(writer.add(file)) << writer.error();
    // Both the writer and the stream are destroyed on return, so callers find the archive closed
    // and complete.
    EXPECT_TRUE(writer.finish()) << writer.error();
    return path;
  }

  std::string in_folder(const std::string& command) {
    int status = 0;
    // The folder is quoted for the shell, and with && the command does not run if the change of
    // folder fails. Error output is merged so that a failure can show it.
    const std::string output = run_command("cd '" + folder_.string() + "' && " + command + " 2>&1", status);
    EXPECT_EQ(status, 0) << command << "\n" << output;
    return output;
  }

  const test_support::ScratchFolder scratch_{"zip-tar"};
  // Initialised from scratch_, so it has to be declared after it.
  const fs::path folder_ = scratch_.path();
};

TEST(ZipTarFormat, ChosenByTheSuffixInEitherCase) {
  // An empty format is expected where a compression suffix stands without .tar before it, and
  // where "zip" is a bare name without a dot.
  struct Case {
    const char* name;
    std::optional<ZipTarFormat> format;
  };
  const Case cases[] = {{"kit.zip", ZipTarFormat::ZIP},      {"KIT.ZIP", ZipTarFormat::ZIP},
                        {"a/kit.tar", ZipTarFormat::TAR},    {"kit.tar.gz", ZipTarFormat::TAR_GZIP},
                        {"kit.TGZ", ZipTarFormat::TAR_GZIP}, {"kit.tar.xz", ZipTarFormat::TAR_XZ},
                        {"kit.tar.bz2", ZipTarFormat::TAR_BZIP2}, {"KIT.TAR.ZST", ZipTarFormat::TAR_ZSTD},
                        {"kit.7z", ZipTarFormat::SEVEN_ZIP}, {"kit.bz2", std::nullopt}, {"kit.zst", std::nullopt},
                        {"kit.gz", std::nullopt},            {"kit.xz", std::nullopt},
                        {"zip", std::nullopt},               {"SETUP.EXE", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(zip_tar_format_of(c.name), c.format) << c.name;
}

// The same files written in every format read back alike, by libarchive
// and by the real unzip and tar, with their folders, bytes and times.
TEST_F(ZipTar, EveryFormatReadsBackWithPathsBytesAndTimes) {
  const std::vector<uint8_t> text = bytes_of("Line one\r\nLine two\r\n");
  std::vector<uint8_t> large(300000);
  // The byte pattern shifts by one every 1000 bytes, so the data is not one plain repetition, and
  // a block lost or swapped is likely to show.
  for (size_t at = 0; at < large.size(); ++at) large[at] = static_cast<uint8_t>(at * 7 + at / 1000);
  const std::vector<uint8_t> empty;
  // The times are even numbers of seconds, as the DOS time in a zip counts in steps of two. The
  // set covers a file at the top, one in a folder with a comment, and an empty one two folders
  // down.
  const std::vector<ZipTarFile> files = {{"README.TXT", 763200000, text, ""},
                                         {"DATA/LEVEL1.DAT", 763200062, large, "first level"},
                                         {"DATA/SUB/EMPTY.DAT", 315532800, empty, ""}};
  for (const char* name :
       {"kit.zip", "kit.tar", "kit.tar.gz", "kit.tgz", "kit.tar.xz", "kit.tar.bz2", "kit.tar.zst", "kit.7z"}) {
    SCOPED_TRACE(name);
    const fs::path path = write_archive(name, files);
    const ZipTarContents contents = list_zip_tar(path, NO_LIMIT);
    ASSERT_EQ(contents.error, "");
    ASSERT_EQ(contents.files.size(), files.size());
    const std::vector<std::vector<uint8_t>> bytes = member_bytes(path, contents);
    for (size_t at = 0; at < files.size(); ++at) {
      EXPECT_EQ(contents.files[at].path, files[at].path);
      EXPECT_EQ(contents.files[at].modified, files[at].modified);
      EXPECT_EQ(contents.files[at].size, files[at].bytes.size());
      // With both ends given for both ranges, std::equal also fails when the lengths differ.
      EXPECT_TRUE(std::equal(files[at].bytes.begin(), files[at].bytes.end(), bytes[at].begin(), bytes[at].end()));
    }
    const std::string out = std::string(name) + ".out";
    const ZipTarFormat format = *zip_tar_format_of(name);
    // GNU tar reads no 7z: 7z's own tool does, where it is installed.
    const std::string seven_zip = command_exists("7z") ? "7z" : command_exists("7zz") ? "7zz" : "";
    // Skips just the check by the outside tool; the archive has already been read back above.
    if (format == ZipTarFormat::SEVEN_ZIP && seven_zip.empty()) continue;
    // unzip -d and 7z -o create the output folder themselves, while tar -C needs it to exist,
    // hence the mkdir. 7z takes the folder joined to -o without a space.
    const std::string unpack = format == ZipTarFormat::ZIP ? "unzip -q " + std::string(name) + " -d " + out
                               : format == ZipTarFormat::SEVEN_ZIP
                                   ? seven_zip + " x -bd -o" + out + " " + name + " >/dev/null"
                                                                   : "mkdir " + out + " && tar -xf " + name + " -C " + out;
    in_folder(unpack);
    for (const ZipTarFile& file : files) {
      const fs::path unpacked = folder_ / out / file.path;
      std::ifstream in(unpacked, std::ios::binary);
      const std::vector<uint8_t> got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_TRUE(std::equal(file.bytes.begin(), file.bytes.end(), got.begin(), got.end())) << unpacked;
      // The file clock may count from another epoch than the system clock. The file's distance
      // from "now" is therefore taken on the file clock and added to "now" on the system clock.
      // The two clocks are read a moment apart and the result is cut to whole seconds, so one
      // second of difference is allowed.
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
          fs::last_write_time(unpacked) - fs::file_time_type::clock::now() + std::chrono::system_clock::now().time_since_epoch());
      EXPECT_NEAR(static_cast<double>(seconds.count()), static_cast<double>(file.modified), 1.0) << unpacked;
    }
  }
}

TEST_F(ZipTar, ZipCommentIsTheArchiveCommentInUtf8) {
  const std::string comment = "Caf\xC3\xA9 \xE2\x95\x94\xE2\x95\x90 install notes\r\nsecond line";
  const std::vector<uint8_t> data = bytes_of("x");
  write_archive("kit.zip", {{"A.TXT", 763200000, data, ""}}, comment);
  // unzip shows the comment's line ends as the host's.
  const std::string shown = in_folder("unzip -z kit.zip");
  EXPECT_NE(shown.find("Caf\xC3\xA9 \xE2\x95\x94\xE2\x95\x90 install notes\nsecond line"), std::string::npos) << shown;
  // unzip -t expands each member and checks its CRC, so the comment has not upset the archive's
  // structure.
  in_folder("unzip -tq kit.zip");
}

TEST_F(ZipTar, LongZipCommentIsCutBeforeACharacterItWouldSplit) {
  // The comment is one byte over the limit, and its last character takes two bytes. A cut at the
  // limit would keep the first of them alone, so the whole character must go, leaving
  // ZIP_COMMENT_LIMIT - 1 bytes.
  const std::string comment = std::string(ZIP_COMMENT_LIMIT - 1, 'a') + "\xC3\xA9";
  const std::vector<uint8_t> data = bytes_of("x");
  const fs::path path = write_archive("kit.zip", {{"A.TXT", 763200000, data, ""}}, comment);
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Must hold before the next line, whose unsigned subtraction would wrap around on a shorter
  // file.
  ASSERT_GT(bytes.size(), ZIP_COMMENT_LIMIT + 22);
  // A zip closes with a 22-byte end record followed by the comment, so the record starts that many
  // bytes plus the kept comment before the end.
  const std::string end_record = bytes.substr(bytes.size() - (ZIP_COMMENT_LIMIT - 1) - 22, 22);
  EXPECT_EQ(end_record.substr(0, 4), "PK\x05\x06");
  // Bytes 20 and 21 hold the comment's length, low byte first. The casts keep a char above 127
  // from turning negative before the two are combined.
  EXPECT_EQ(static_cast<uint8_t>(end_record[20]) | static_cast<uint8_t>(end_record[21]) << 8, ZIP_COMMENT_LIMIT - 1);
  in_folder("unzip -tq kit.zip");
}

TEST_F(ZipTar, FailedOutputIsReportedAndNothingMoreWritten) {
  size_t calls = 0;
  // The first write is accepted and the second refused.
  ZipTarWriter writer(ZipTarFormat::TAR, [&calls](std::span<const uint8_t>) { return ++calls > 1 ? false : true; }, "");
  std::vector<uint8_t> data(50000, 'x');
  bool sound = true;
  // After the first failure the && skips the remaining calls, so the refusal has to surface as the
  // result of add or finish.
  for (const char* name : {"F1", "F2", "F3", "F4"}) sound = sound && writer.add({name, 0, data, ""});
  sound = sound && writer.finish();
  EXPECT_FALSE(sound);
  EXPECT_NE(writer.error(), "");
  // Two calls mean that nothing was handed to the output after the one it refused.
  EXPECT_EQ(calls, 2u);
}

// Archives made by the real zip and tar: files in folders are read, folders
// and links are not files, and a file over the limit is refused.
TEST_F(ZipTar, ReaderTakesFilesAndRefusesLinksAndLargeFiles) {
  // The innermost folder stays empty and must not turn up among the files or the refusals.
  fs::create_directories(folder_ / "pkg/docs/empty");
  std::ofstream(folder_ / "pkg/game.exe") << "MZ program";
  std::ofstream(folder_ / "pkg/docs/readme.txt") << "read me";
  std::ofstream(folder_ / "pkg/big.dat") << std::string(1000, 'b');
  fs::create_symlink("game.exe", folder_ / "pkg/link.exe");
  // Naming the members one by one fixes their order in the archive, on which the indices below
  // rely. The link goes into the tar alone, because zip would follow it and store the file it
  // points to.
  in_folder("cd pkg && tar -cf ../pkg.tar game.exe docs big.dat link.exe && zip -qr ../pkg.zip game.exe docs big.dat");
  for (const char* name : {"pkg.tar", "pkg.zip"}) {
    SCOPED_TRACE(name);
    // The limit is one byte below the size of big.dat, which makes that file the one too large.
    const ZipTarContents contents = list_zip_tar(folder_ / name, 999);
    ASSERT_EQ(contents.error, "");
    std::vector<std::string> paths;
    for (const ZipTarMember& member : contents.files) paths.push_back(member.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"game.exe", "docs/readme.txt"}));
    // Index 1 is docs/readme.txt, as the paths just compared show.
    const std::vector<uint8_t> readme = member_bytes(folder_ / name, contents)[1];
    EXPECT_EQ(std::string(readme.begin(), readme.end()), "read me");
    int64_t on_disk = std::chrono::duration_cast<std::chrono::seconds>(
                          fs::last_write_time(folder_ / "pkg/game.exe") - fs::file_time_type::clock::now() +
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    // Two seconds are allowed, since a zip's DOS time may be rounded to an even second.
    EXPECT_NEAR(static_cast<double>(contents.files[0].modified), static_cast<double>(on_disk), 2.0);
    std::vector<std::string> expected_refusals = {"big.dat: 1000 bytes, too large"};
    if (std::string(name) == "pkg.tar") expected_refusals.push_back("link.exe: a symbolic link, not a file");
    std::vector<std::string> refusals;
    for (const ZipTarRefusal& refusal : contents.refused) {
      // Path, reason and flag are folded into one string, so a single comparison checks all three
      // and their order.
      refusals.push_back(refusal.path + ": " + refusal.reason + (refusal.too_large ? ", too large" : ""));
    }
    EXPECT_EQ(refusals, expected_refusals);
  }
}

TEST_F(ZipTar, ReaderNamesWhatIsNoArchive) {
  std::ofstream(folder_ / "notes.zip") << "just some text, no zip at all";
  const ZipTarContents contents = list_zip_tar(folder_ / "notes.zip", NO_LIMIT);
  EXPECT_NE(contents.error.find("notes.zip"), std::string::npos) << contents.error;
  EXPECT_TRUE(contents.files.empty());
  EXPECT_NE(list_zip_tar(folder_ / "missing.tar", NO_LIMIT).error, "");
}

// Threads that ask in any order get each member's own bytes, the archive
// read once in its order; a member left out by the filter is passed over
// unread, even where its data would not expand.
TEST_F(ZipTar, MembersAreReadInTurnWhateverOrderThreadsAsk) {
  std::vector<std::vector<uint8_t>> data;
  std::vector<ZipTarFile> files;
  const std::vector<std::string> names = {"F0.DAT", "F1.DAT", "F2.DAT", "F3.DAT", "F4.DAT", "F5.DAT"};
  for (size_t number = 0; number < names.size(); ++number) {
    // Size and letter differ from member to member: F0 is 20000 times 'a', F1 20999 times 'b', F5
    // 24995 times 'f'. Bytes handed to the wrong reader cannot pass.
    data.push_back(std::vector<uint8_t>(20000 + number * 999, static_cast<uint8_t>('a' + number)));
  }
  for (size_t number = 0; number < names.size(); ++number) files.push_back({names[number], 763200000, data[number], ""});
  for (const char* name : {"kit.zip", "kit.tar.gz"}) {
    SCOPED_TRACE(name);
    const fs::path path = write_archive(name, files);
    // The filter returns false for the member to leave out, so the listing has five of the six
    // files.
    const ZipTarContents contents = list_zip_tar(path, NO_LIMIT, [](const std::string& member) { return member != "F2.DAT"; });
    ASSERT_EQ(contents.error, "");
    ASSERT_EQ(contents.files.size(), 5u);
    ZipTarMembers members(path);
    for (const ZipTarMember& member : contents.files) members.add(member);
    // Both vectors get their full size before a thread starts. Each thread then writes its own two
    // elements, and no growth can move them meanwhile.
    std::vector<std::vector<uint8_t>> got(contents.files.size());
    std::vector<std::string> errors(contents.files.size());
    std::vector<std::thread> readers;
    // Counts from 4 down to 0: the test compares before the decrement, so the unsigned index does
    // not wrap inside the body. The reader of the last member is started first.
    for (size_t at = contents.files.size(); at-- > 0;) {
      // The index is captured by value because the loop goes on changing it while threads run.
      readers.emplace_back([&, at] { got[at] = members.read(at, errors[at]); });
    }
    for (std::thread& reader : readers) reader.join();
    for (size_t at = 0; at < contents.files.size(); ++at) {
      // Maps a listing index to the file's number across the gap left by F2: 0 and 1 stay, 2
      // becomes 3 and 4 becomes 5.
      const size_t number = at < 2 ? at : at + 1;
      EXPECT_EQ(errors[at], "") << at;
      EXPECT_EQ(got[at], data[number]) << at;
    }
  }
}

TEST_F(ZipTar, MemberThatChangedSinceTheListingIsAnError) {
  const std::vector<uint8_t> small = bytes_of("small"), larger = bytes_of("larger now");
  const fs::path path = write_archive("kit.tar", {{"A.TXT", 0, small, ""}, {"B.TXT", 0, small, ""}});
  const ZipTarContents contents = list_zip_tar(path, NO_LIMIT);
  ASSERT_EQ(contents.files.size(), 2u);
  // The same path now holds a longer A.TXT and no B.TXT. The time is 0 as before, so it gives no
  // hint of the change.
  write_archive("kit.tar", {{"A.TXT", 0, larger, ""}});
  ZipTarMembers members(path);
  // These come from the listing of the archive that has been replaced.
  for (const ZipTarMember& member : contents.files) members.add(member);
  std::string error;
  EXPECT_TRUE(members.read(0, error).empty());
  EXPECT_NE(error.find("A.TXT: changed since it was listed"), std::string::npos) << error;
  // Cleared so that the text checked next must come from the second read.
  error.clear();
  // The second read must still return after the first has failed, with an error that names the
  // member the archive no longer reaches.
  EXPECT_TRUE(members.read(1, error).empty());
  EXPECT_NE(error.find("changed since it was listed, ends before B.TXT"), std::string::npos) << error;
}

}  // namespace
}  // namespace pack
