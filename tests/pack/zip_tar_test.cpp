#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pack/kit/zip_tar.h"

namespace pack {
namespace {
namespace fs = std::filesystem;

constexpr uint64_t NO_LIMIT = UINT64_MAX;

// What a shell command prints, and its exit status.
std::string run_command(const std::string& command, int& status) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return output;
  }
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  status = pclose(pipe);
  return output;
}

std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

class ZipTar : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / (std::to_string(getpid()) + ".zip-tar");
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Writes `files` into `name` in the folder; returns its path.
  fs::path write_archive(const std::string& name, const std::vector<ZipTarFile>& files, const std::string& comment = "") {
    const fs::path path = folder_ / name;
    std::ofstream out(path, std::ios::binary);
    ZipTarWriter writer(*zip_tar_format_of(name), [&out](std::span<const uint8_t> bytes) {
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      return static_cast<bool>(out);
    }, comment);
    for (const ZipTarFile& file : files) EXPECT_TRUE(writer.add(file)) << writer.error();
    EXPECT_TRUE(writer.finish()) << writer.error();
    return path;
  }

  std::string in_folder(const std::string& command) {
    int status = 0;
    const std::string output = run_command("cd '" + folder_.string() + "' && " + command + " 2>&1", status);
    EXPECT_EQ(status, 0) << command << "\n" << output;
    return output;
  }

  fs::path folder_;
};

TEST(ZipTarFormat, ChosenByTheSuffixInEitherCase) {
  struct Case {
    const char* name;
    std::optional<ZipTarFormat> format;
  };
  const Case cases[] = {{"kit.zip", ZipTarFormat::ZIP},      {"KIT.ZIP", ZipTarFormat::ZIP},
                        {"a/kit.tar", ZipTarFormat::TAR},    {"kit.tar.gz", ZipTarFormat::TAR_GZIP},
                        {"kit.TGZ", ZipTarFormat::TAR_GZIP}, {"kit.tar.xz", ZipTarFormat::TAR_XZ},
                        {"kit.gz", std::nullopt},            {"kit.xz", std::nullopt},
                        {"zip", std::nullopt},               {"SETUP.EXE", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(zip_tar_format_of(c.name), c.format) << c.name;
}

// The same files written in every format read back alike, by libarchive
// and by the real unzip and tar, with their folders, bytes and times.
TEST_F(ZipTar, EveryFormatReadsBackWithPathsBytesAndTimes) {
  const std::vector<uint8_t> text = bytes_of("Line one\r\nLine two\r\n");
  std::vector<uint8_t> large(300000);
  for (size_t at = 0; at < large.size(); ++at) large[at] = static_cast<uint8_t>(at * 7 + at / 1000);
  const std::vector<uint8_t> empty;
  const std::vector<ZipTarFile> files = {{"README.TXT", 763200000, text, ""},
                                         {"DATA/LEVEL1.DAT", 763200062, large, "first level"},
                                         {"DATA/SUB/EMPTY.DAT", 315532800, empty, ""}};
  for (const char* name : {"kit.zip", "kit.tar", "kit.tar.gz", "kit.tgz", "kit.tar.xz"}) {
    SCOPED_TRACE(name);
    const fs::path path = write_archive(name, files);
    const ZipTarContents contents = read_zip_tar(path, NO_LIMIT);
    ASSERT_EQ(contents.error, "");
    ASSERT_EQ(contents.files.size(), files.size());
    for (size_t at = 0; at < files.size(); ++at) {
      EXPECT_EQ(contents.files[at].path, files[at].path);
      EXPECT_EQ(contents.files[at].modified, files[at].modified);
      EXPECT_TRUE(std::equal(files[at].bytes.begin(), files[at].bytes.end(), contents.files[at].bytes.begin(),
                             contents.files[at].bytes.end()));
    }
    const std::string out = std::string(name) + ".out";
    const std::string unpack = zip_tar_format_of(name) == ZipTarFormat::ZIP ? "unzip -q " + std::string(name) + " -d " + out
                                                                            : "mkdir " + out + " && tar -xf " + name + " -C " + out;
    in_folder(unpack);
    for (const ZipTarFile& file : files) {
      const fs::path unpacked = folder_ / out / file.path;
      std::ifstream in(unpacked, std::ios::binary);
      const std::vector<uint8_t> got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_TRUE(std::equal(file.bytes.begin(), file.bytes.end(), got.begin(), got.end())) << unpacked;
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
  in_folder("unzip -tq kit.zip");
}

TEST_F(ZipTar, LongZipCommentIsCutBeforeACharacterItWouldSplit) {
  const std::string comment = std::string(ZIP_COMMENT_LIMIT - 1, 'a') + "\xC3\xA9";
  const std::vector<uint8_t> data = bytes_of("x");
  const fs::path path = write_archive("kit.zip", {{"A.TXT", 763200000, data, ""}}, comment);
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), ZIP_COMMENT_LIMIT + 22);
  const std::string end_record = bytes.substr(bytes.size() - (ZIP_COMMENT_LIMIT - 1) - 22, 22);
  EXPECT_EQ(end_record.substr(0, 4), "PK\x05\x06");
  EXPECT_EQ(static_cast<uint8_t>(end_record[20]) | static_cast<uint8_t>(end_record[21]) << 8, ZIP_COMMENT_LIMIT - 1);
  in_folder("unzip -tq kit.zip");
}

TEST_F(ZipTar, FailedOutputIsReportedAndNothingMoreWritten) {
  size_t calls = 0;
  ZipTarWriter writer(ZipTarFormat::TAR, [&calls](std::span<const uint8_t>) { return ++calls > 1 ? false : true; }, "");
  std::vector<uint8_t> data(50000, 'x');
  bool sound = true;
  for (const char* name : {"F1", "F2", "F3", "F4"}) sound = sound && writer.add({name, 0, data, ""});
  sound = sound && writer.finish();
  EXPECT_FALSE(sound);
  EXPECT_NE(writer.error(), "");
  EXPECT_EQ(calls, 2u);
}

// Archives made by the real zip and tar: files in folders are read, folders
// and links are not files, and a file over the limit is refused.
TEST_F(ZipTar, ReaderTakesFilesAndRefusesLinksAndLargeFiles) {
  fs::create_directories(folder_ / "pkg/docs/empty");
  std::ofstream(folder_ / "pkg/game.exe") << "MZ program";
  std::ofstream(folder_ / "pkg/docs/readme.txt") << "read me";
  std::ofstream(folder_ / "pkg/big.dat") << std::string(1000, 'b');
  fs::create_symlink("game.exe", folder_ / "pkg/link.exe");
  in_folder("cd pkg && tar -cf ../pkg.tar game.exe docs big.dat link.exe && zip -qr ../pkg.zip game.exe docs big.dat");
  for (const char* name : {"pkg.tar", "pkg.zip"}) {
    SCOPED_TRACE(name);
    const ZipTarContents contents = read_zip_tar(folder_ / name, 999);
    ASSERT_EQ(contents.error, "");
    std::vector<std::string> paths;
    for (const ZipTarMember& member : contents.files) paths.push_back(member.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"game.exe", "docs/readme.txt"}));
    EXPECT_EQ(std::string(contents.files[1].bytes.begin(), contents.files[1].bytes.end()), "read me");
    int64_t on_disk = std::chrono::duration_cast<std::chrono::seconds>(
                          fs::last_write_time(folder_ / "pkg/game.exe") - fs::file_time_type::clock::now() +
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    EXPECT_NEAR(static_cast<double>(contents.files[0].modified), static_cast<double>(on_disk), 2.0);
    std::vector<std::string> expected_refusals = {"big.dat: 1000 bytes, too large"};
    if (std::string(name) == "pkg.tar") expected_refusals.push_back("link.exe: a symbolic link, not a file");
    std::vector<std::string> refusals;
    for (const ZipTarRefusal& refusal : contents.refused) {
      refusals.push_back(refusal.path + ": " + refusal.reason + (refusal.too_large ? ", too large" : ""));
    }
    EXPECT_EQ(refusals, expected_refusals);
  }
}

TEST_F(ZipTar, ReaderNamesWhatIsNoArchive) {
  std::ofstream(folder_ / "notes.zip") << "just some text, no zip at all";
  const ZipTarContents contents = read_zip_tar(folder_ / "notes.zip", NO_LIMIT);
  EXPECT_NE(contents.error.find("notes.zip"), std::string::npos) << contents.error;
  EXPECT_TRUE(contents.files.empty());
  EXPECT_NE(read_zip_tar(folder_ / "missing.tar", NO_LIMIT).error, "");
}

}  // namespace
}  // namespace pack
