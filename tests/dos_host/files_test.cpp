// File handles with DOS semantics, on both back ends.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dos/services.h"
#include "test_disk.h"

namespace {

using Files = DiskTest;
INSTANTIATE_ON_BOTH_BACK_ENDS(Files);
using HostFiles = HostDiskTest;

const uint8_t* bytes(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

uint16_t create(const char* path) {
  const dos::Result created = dos::create_file(path, dos::ATTR_NORMAL);
  EXPECT_FALSE(created.failed) << path << ": error " << created.value;
  return created.value;
}

void write_text(uint16_t handle, const std::string& text) {
  const dos::Result written =
      dos::write_file(handle, bytes(text), static_cast<uint16_t>(text.size()));
  ASSERT_FALSE(written.failed);
  ASSERT_EQ(written.value, text.size());
}

TEST_P(Files, WriteSeekAndReadBack) {
  const uint16_t handle = create("DATA.BIN");
  write_text(handle, "0123456789");

  const dos::SeekResult here = dos::seek(handle, 0, dos::SEEK_FROM_CURRENT);
  EXPECT_EQ(here.position, 10u);
  EXPECT_EQ(dos::seek(handle, 2, dos::SEEK_FROM_START).position, 2u);
  EXPECT_EQ(dos::seek(handle, static_cast<uint32_t>(-1), dos::SEEK_FROM_CURRENT).position, 1u);
  uint8_t buffer[16] = {};
  const dos::Result got = dos::read_file(handle, buffer, sizeof buffer);
  ASSERT_FALSE(got.failed);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got.value), "123456789");
  EXPECT_EQ(dos::read_file(handle, buffer, sizeof buffer).value, 0) << "end of file reads 0 bytes";
  EXPECT_FALSE(dos::close_file(handle).failed);
  EXPECT_EQ(disk().read("DATA.BIN"), "0123456789");
}

TEST_P(Files, CreateTruncatesAnExistingFile) {
  disk().write("OLD.TXT", "old contents");
  const uint16_t handle = create("OLD.TXT");
  write_text(handle, "new");
  dos::close_file(handle);
  EXPECT_EQ(disk().read("OLD.TXT"), "new");
}

// A file that takes a name that nothing holds, and what stands in the way.
TEST_P(Files, RenameAndCreateNewTakeOnlyAFreeName) {
  disk().write("OLD.TXT", "old");
  disk().write("TAKEN.TXT", "taken");
  disk().make_directories("DIR");
  struct Case {
    const char* from;
    const char* to;
    uint16_t error;
  };
  for (const Case& c : {Case{"OLD.TXT", "TAKEN.TXT", dos::ERROR_ACCESS_DENIED}, Case{"GONE.TXT", "X.TXT", dos::ERROR_FILE_NOT_FOUND},
                        Case{"DIR", "X.TXT", dos::ERROR_ACCESS_DENIED}, Case{"OLD.TXT", "NODIR\\X.TXT", dos::ERROR_PATH_NOT_FOUND},
                        Case{"old.txt", "dir\\new.txt", 0}}) {
    const dos::Result renamed = dos::rename_file(c.from, c.to);
    EXPECT_EQ(renamed.failed ? renamed.value : 0, c.error) << c.from << " to " << c.to;
  }
  EXPECT_EQ(disk().read("DIR/NEW.TXT"), "old");
  EXPECT_FALSE(disk().exists("OLD.TXT"));
  EXPECT_EQ(disk().read("TAKEN.TXT"), "taken");

  EXPECT_EQ(dos::create_new_file("TAKEN.TXT", dos::ATTR_NORMAL).value, dos::ERROR_FILE_EXISTS);
  EXPECT_EQ(disk().read("TAKEN.TXT"), "taken");
  const dos::Result created = dos::create_new_file("FRESH.TXT", dos::ATTR_NORMAL);
  ASSERT_FALSE(created.failed);
  write_text(created.value, "fresh");
  dos::close_file(created.value);
  EXPECT_EQ(disk().read("FRESH.TXT"), "fresh");
}

TEST_P(Files, WriteOfNothingCutsTheFileAtItsPosition) {
  const uint16_t handle = create("CUT.TXT");
  write_text(handle, "keep-drop");
  dos::seek(handle, 4, dos::SEEK_FROM_START);
  EXPECT_EQ(dos::write_file(handle, bytes(""), 0).value, 0);
  dos::close_file(handle);
  EXPECT_EQ(disk().read("CUT.TXT"), "keep");
}

TEST_P(Files, NamesAreFoundCaseBlindAndNewNamesGetTheirDosForm) {
  disk().make_directories("INSTALL/Docs");
  disk().write("INSTALL/Docs/README.TXT", "found");
  const dos::Result opened = dos::open_file("install\\DOCS/readme.txt", 0);
  ASSERT_FALSE(opened.failed);
  uint8_t buffer[8];
  EXPECT_EQ(dos::read_file(opened.value, buffer, sizeof buffer).value, 5);

  dos::close_file(create("install\\docs\\New File.Text"));
  dos::close_file(create("install\\.\\docs\\..\\longfilename.txt"));
  EXPECT_EQ(disk().listing(), (std::vector<std::string>{"INSTALL/", "INSTALL/Docs/", "INSTALL/Docs/NEWFILE.TEX",
                                                        "INSTALL/Docs/README.TXT", "INSTALL/LONGFILE.TXT"}));
  EXPECT_FALSE(dos::open_file("INSTALL\\DOCS\\newfile.textual", 0).failed) << "cut to the name found";
}

// A host name that is no DOS name is out of DOS's reach: a long name is not
// taken for its first eight characters, nor one with blanks for the name
// without them.
TEST_P(Files, HostNamesThatAreNoDosNamesAreNotReached) {
  disk().write("longfilename.txt", "host");
  disk().write("a b.txt", "host");
  EXPECT_EQ(dos::open_file("LONGFILE.TXT", 0).value, dos::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(dos::open_file("A B.TXT", 0).value, dos::ERROR_FILE_NOT_FOUND);
  dos::close_file(create("LONGFILE.TXT"));
  EXPECT_EQ(disk().read("longfilename.txt"), "host");
  EXPECT_TRUE(disk().exists("LONGFILE.TXT"));
}

// Names that a folder gains or loses while the program runs, by its own
// hand or another's, are seen at the next lookup.
TEST_F(HostFiles, FolderChangesAreSeenCaseBlind) {
  disk().make_directories("DIR");
  dos::close_file(create("DIR\\ONE.TXT"));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // another program, a moment later
  disk().write("DIR/two.txt", "two");
  const dos::Result two = dos::open_file("DIR\\TWO.TXT", 0);
  ASSERT_FALSE(two.failed) << "a file another program made";
  dos::close_file(two.value);
  ASSERT_FALSE(dos::delete_file("DIR\\Two.Txt").failed);
  EXPECT_EQ(dos::open_file("DIR\\TWO.TXT", 0).value, dos::ERROR_FILE_NOT_FOUND);
  std::filesystem::rename("DIR/ONE.TXT", "DIR/one.txt");
  dos::close_file(create("DIR\\ONE.TXT"));
  EXPECT_EQ(disk().listing(), (std::vector<std::string>{"DIR/", "DIR/one.txt"})) << "one file, not two";
}

// What one DOS call looked up is not taken for the next: a name found absent
// by a search may be there, in another case, when the program creates it.
TEST_F(HostFiles, ALookupServesOnlyTheCallThatMadeIt) {
  disk().make_directories("DIR");
  dos::close_file(create("DIR\\ONE.TXT"));
  uint8_t dta[dos::FIND_DTA_SIZE];
  dos::set_dta(dta);
  ASSERT_EQ(dos::find_first("DIR\\NEW.TXT", dos::ATTR_NORMAL).value, dos::ERROR_NO_MORE_FILES);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // another program, a moment later
  disk().write("DIR/new.txt", "another's");
  const uint16_t handle = create("DIR\\NEW.TXT");
  write_text(handle, "ours");
  dos::close_file(handle);
  EXPECT_EQ(disk().listing(), (std::vector<std::string>{"DIR/", "DIR/ONE.TXT", "DIR/new.txt"}));
  EXPECT_EQ(disk().read("DIR/new.txt"), "ours");
}

// Names in capitals are reached without the folder's listing; the listing
// must still show what another program adds after the program's own
// rewrites and deletions there.
TEST_F(HostFiles, ChangesByAnotherProgramAreSeenAfterTheProgramsOwnRewriteAndDelete) {
  disk().make_directories("DIR");
  dos::close_file(create("DIR\\A.TXT"));
  dos::close_file(create("DIR\\GONE.TXT"));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // another program, a moment later
  disk().write("DIR/b.txt", "b");
  dos::close_file(create("DIR\\A.TXT"));
  const dos::Result b = dos::open_file("DIR\\B.TXT", 0);
  ASSERT_FALSE(b.failed) << "added before the program rewrote a file there";
  dos::close_file(b.value);

  ASSERT_FALSE(dos::delete_file("DIR\\GONE.TXT").failed);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  disk().write("DIR/c.txt", "c");
  ASSERT_FALSE(dos::find_first("DIR\\C.TXT", dos::ATTR_NORMAL).failed) << "added after the program deleted one";
  EXPECT_EQ(dos::find_first("DIR\\GONE.TXT", dos::ATTR_NORMAL).value, dos::ERROR_NO_MORE_FILES);
  dos::close_file(create("DIR\\C.TXT"));
  EXPECT_EQ(disk().listing(), (std::vector<std::string>{"DIR/", "DIR/A.TXT", "DIR/b.txt", "DIR/c.txt"}));
}

// A link in the way of a create or a write is a file that may not be
// written, whether it leads anywhere or not, and one on the way to a folder
// is no folder; nothing is made or changed through either.
TEST_F(HostFiles, NothingIsWrittenThroughASymbolicLink) {
  disk().make_directories("OUT");
  disk().make_directories("ELSEWHERE");
  disk().write("TARGET.TXT", "target");
  std::filesystem::create_symlink("../TARGET.TXT", "OUT/LINK.TXT");
  std::filesystem::create_symlink("../MISSING.TXT", "OUT/DANGLING.TXT");
  std::filesystem::create_symlink("../TARGET.TXT", "OUT/lower.txt");
  std::filesystem::create_symlink("../ELSEWHERE", "OUT/SUB");
  struct Case {
    const char* path;
    uint16_t error;
  };
  for (const Case c : {Case{"OUT\\LINK.TXT", dos::ERROR_ACCESS_DENIED}, Case{"OUT\\DANGLING.TXT", dos::ERROR_ACCESS_DENIED},
                       Case{"out\\LOWER.TXT", dos::ERROR_ACCESS_DENIED}, Case{"OUT\\SUB\\NEW.TXT", dos::ERROR_PATH_NOT_FOUND}}) {
    const dos::Result created = dos::create_file(c.path, dos::ATTR_NORMAL);
    EXPECT_TRUE(created.failed) << c.path;
    EXPECT_EQ(created.value, c.error) << c.path;
    EXPECT_EQ(dos::make_directory(c.path).value, c.error) << c.path;
  }
  EXPECT_EQ(dos::open_file("OUT\\LINK.TXT", 1).value, dos::ERROR_ACCESS_DENIED);
  EXPECT_EQ(dos::open_file("OUT\\LINK.TXT", 2).value, dos::ERROR_ACCESS_DENIED);
  const dos::Result reading = dos::open_file("OUT\\LINK.TXT", 0);
  EXPECT_FALSE(reading.failed) << "reading through a link changes nothing";
  dos::close_file(reading.value);
  EXPECT_EQ(disk().read("TARGET.TXT"), "target");
  EXPECT_FALSE(disk().exists("MISSING.TXT"));
  EXPECT_TRUE(std::filesystem::is_empty("ELSEWHERE"));
}

TEST_F(HostFiles, AnAbsoluteHostPathIsTakenAsItStands) {
  disk().write("OWN.EXE", "image");
  const std::string own = (std::filesystem::current_path() / "OWN.EXE").string();
  const dos::Result opened = dos::open_file(own.c_str(), 0);
  EXPECT_FALSE(opened.failed);
}

struct ErrorCase {
  const char* what;
  const char* path;
  uint16_t open_error;
  uint16_t create_error;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.what << " (" << c.path << ")"; }

class FileErrors : public ::testing::TestWithParam<std::tuple<BackEnd, ErrorCase>>, protected DiskFixture {
 protected:
  void SetUp() override { set_up(std::get<0>(GetParam())); }
  void TearDown() override { tear_down(); }
};

TEST_P(FileErrors, OpenAndCreateReportTheDosCode) {
  disk().make_directories("SUBDIR");
  disk().write("LOCKED.TXT", "x");
  disk().make_read_only("LOCKED.TXT");
  const ErrorCase& c = std::get<1>(GetParam());

  const dos::Result opened = dos::open_file(c.path, 0);
  if (c.open_error == 0) {
    EXPECT_FALSE(opened.failed) << c.what;
  } else {
    EXPECT_TRUE(opened.failed) << c.what;
    EXPECT_EQ(opened.value, c.open_error) << c.what;
  }
  const dos::Result created = dos::create_file(c.path, dos::ATTR_NORMAL);
  EXPECT_TRUE(created.failed) << c.what;
  EXPECT_EQ(created.value, c.create_error) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FileErrors,
    ::testing::Combine(::testing::Values(BackEnd::host, BackEnd::memory), ::testing::Values(ErrorCase{"drive prefix", "C:\\GAMES\\A.TXT", 15, 15},
                      ErrorCase{"bare drive", "A:X", 15, 15},
                      ErrorCase{"missing directory", "NOWHERE\\A.TXT", 3, 3},
                      ErrorCase{"a directory", "SUBDIR", 5, 5},
                      ErrorCase{"read-only file (also as root)", "locked.txt", 0, 5},
                      ErrorCase{"file as a directory", "LOCKED.TXT\\A", 3, 3},
                      ErrorCase{"empty name", "", 2, 2},
                      ErrorCase{"leading blank", " LOCKED.TXT", 2, 2},
                      ErrorCase{"two dots in the name", "A.B.C", 2, 2},
                      ErrorCase{"two dots in a directory", "A.B.C\\X", 3, 3},
                      ErrorCase{"character DOS refuses", "A<B.TXT", 3, 3},
                      ErrorCase{"control character", "A\tB.TXT", 3, 3},
                      ErrorCase{"path of 80 characters",
                                "SUBDIR\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\HHHHHHH",
                                3, 3})));

TEST_P(Files, SeeksBeforeTheStartFailAndPastTheEndGrowTheFileOnWriting) {
  const uint16_t handle = create("SEEK.BIN");
  write_text(handle, "0123456789");
  const dos::SeekResult before_start = dos::seek(handle, static_cast<uint32_t>(-11), dos::SEEK_FROM_END);
  EXPECT_TRUE(before_start.failed);
  EXPECT_EQ(before_start.error, dos::ERROR_GENERAL_FAILURE);
  EXPECT_EQ(dos::seek(handle, 0, dos::SEEK_FROM_CURRENT).position, 10u) << "a failed seek keeps the position";
  EXPECT_EQ(dos::seek(handle, 12, dos::SEEK_FROM_START).position, 12u);
  uint8_t buffer[4];
  EXPECT_EQ(dos::read_file(handle, buffer, sizeof buffer).value, 0) << "nothing to read past the end";
  write_text(handle, "X");
  dos::close_file(handle);
  EXPECT_EQ(disk().read("SEEK.BIN"), std::string("0123456789\0\0X", 13));
}

TEST_P(Files, DotAndDotDotNameTheFoldersOnThePath) {
  disk().make_directories("A/B");
  dos::close_file(create("A\\B\\..\\UP.TXT"));
  dos::close_file(create("A\\.\\HERE.TXT"));
  EXPECT_TRUE(disk().exists("A/UP.TXT"));
  EXPECT_TRUE(disk().exists("A/HERE.TXT"));
  uint8_t dta[dos::FIND_DTA_SIZE];
  dos::set_dta(dta);
  EXPECT_FALSE(dos::find_first("A\\B\\..", dos::ATTR_DIRECTORY).failed);
  EXPECT_EQ(dta[21], dos::ATTR_DIRECTORY);
  EXPECT_EQ(dos::make_directory("A\\B\\..").value, dos::ERROR_ACCESS_DENIED) << "exists already";
  EXPECT_EQ(dos::create_file("A\\.", dos::ATTR_NORMAL).value, dos::ERROR_ACCESS_DENIED) << "a directory";
}

TEST_P(Files, OpeningAMissingFileGivesFileNotFound) {
  const dos::Result opened = dos::open_file("MISSING.TXT", 0);
  ASSERT_TRUE(opened.failed);
  EXPECT_EQ(opened.value, dos::ERROR_FILE_NOT_FOUND);
}

TEST_P(Files, ReadOnlyFilesRefuseWritingAndDeletion) {
  disk().write("LOCKED.TXT", "x");
  disk().make_read_only("LOCKED.TXT");
  EXPECT_EQ(dos::open_file("LOCKED.TXT", 2).value, dos::ERROR_ACCESS_DENIED);
  const dos::Result deleted = dos::delete_file("LOCKED.TXT");
  EXPECT_TRUE(deleted.failed);
  EXPECT_EQ(deleted.value, dos::ERROR_ACCESS_DENIED);
  EXPECT_EQ(disk().read("LOCKED.TXT"), "x");

  const dos::Result read_only = dos::open_file("LOCKED.TXT", 0);
  ASSERT_FALSE(read_only.failed);
  EXPECT_EQ(dos::write_file(read_only.value, bytes("y"), 1).value, dos::ERROR_ACCESS_DENIED);
}

TEST_P(Files, CreatingWithTheReadOnlyAttributeStillGivesAWritableHandle) {
  const dos::Result created = dos::create_file("NEW.TXT", dos::ATTR_READ_ONLY);
  ASSERT_FALSE(created.failed);
  write_text(created.value, "data");
  dos::close_file(created.value);
  EXPECT_EQ(dos::create_file("NEW.TXT", dos::ATTR_NORMAL).value, dos::ERROR_ACCESS_DENIED);
}

TEST_P(Files, DeleteAndMakeDirectory) {
  disk().write("GONE.TXT", "x");
  EXPECT_FALSE(dos::delete_file("gone.txt").failed);
  EXPECT_FALSE(disk().exists("GONE.TXT"));
  EXPECT_EQ(dos::delete_file("GONE.TXT").value, dos::ERROR_FILE_NOT_FOUND);

  EXPECT_FALSE(dos::make_directory("A").failed);
  EXPECT_FALSE(dos::make_directory("a\\B").failed);
  EXPECT_TRUE(disk().is_directory("A/B"));
  EXPECT_EQ(dos::make_directory("A").value, dos::ERROR_ACCESS_DENIED) << "exists already";
  EXPECT_EQ(dos::make_directory("X\\Y").value, dos::ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(dos::make_directory("C:").value, dos::ERROR_INVALID_DRIVE);
  EXPECT_EQ(dos::delete_file("A").value, dos::ERROR_ACCESS_DENIED) << "a directory";
}

TEST_P(Files, TheHandleTableHoldsTwentyHandles) {
  disk().write("F.TXT", "x");
  for (uint16_t expected = 3; expected < dos::host::HANDLE_TABLE_SIZE; ++expected) {
    const dos::Result opened = dos::open_file("F.TXT", 0);
    ASSERT_FALSE(opened.failed);
    EXPECT_EQ(opened.value, expected) << "the lowest free handle";
  }
  const dos::Result one_too_many = dos::open_file("F.TXT", 0);
  ASSERT_TRUE(one_too_many.failed);
  EXPECT_EQ(one_too_many.value, dos::ERROR_TOO_MANY_OPEN_FILES);
  const dos::Result create_too_many = dos::create_file("G.TXT", dos::ATTR_NORMAL);
  EXPECT_EQ(create_too_many.value, dos::ERROR_TOO_MANY_OPEN_FILES);
  EXPECT_FALSE(disk().exists("G.TXT")) << "nothing created without a handle";

  ASSERT_FALSE(dos::close_file(7).failed);
  EXPECT_EQ(dos::open_file("F.TXT", 0).value, 7);
}

TEST_P(Files, ClosedAndUnknownHandlesAreInvalid) {
  const uint16_t handle = create("X.TXT");
  ASSERT_FALSE(dos::close_file(handle).failed);
  uint8_t buffer[1];
  for (const uint16_t bad : {handle, uint16_t{19}, uint16_t{20}, uint16_t{0xFFFF}}) {
    EXPECT_EQ(dos::close_file(bad).value, dos::ERROR_INVALID_HANDLE) << bad;
    EXPECT_EQ(dos::read_file(bad, buffer, 1).value, dos::ERROR_INVALID_HANDLE) << bad;
    EXPECT_EQ(dos::write_file(bad, buffer, 1).value, dos::ERROR_INVALID_HANDLE) << bad;
    EXPECT_EQ(dos::seek(bad, 0, dos::SEEK_FROM_START).error, dos::ERROR_INVALID_HANDLE) << bad;
    EXPECT_EQ(dos::set_file_date_time(bad, 33, 0).value, dos::ERROR_INVALID_HANDLE) << bad;
  }
}

TEST_P(Files, AFullDiskStoresWhatFitsAndReportsTheCount) {
  dos::host::MachineConfig config;
  config.disk_free_bytes = 10;
  reset(config);
  const uint16_t handle = create("BIG.BIN");
  const std::string data(8, 'a');
  EXPECT_EQ(dos::write_file(handle, bytes(data), 8).value, 8);
  const dos::Result short_write = dos::write_file(handle, bytes(data), 8);
  EXPECT_FALSE(short_write.failed) << "DOS reports a full disk by the count alone";
  EXPECT_EQ(short_write.value, 2);
  EXPECT_EQ(dos::write_file(handle, bytes(data), 8).value, 0);
  dos::close_file(handle);
  EXPECT_EQ(disk().read("BIG.BIN").size(), 10u);
}

TEST_P(Files, StandardHandlesAreTheConsole) {
  dos::host::MachineConfig config;
  config.capture_console = true;
  config.keys = "yes";
  reset(config);
  write_text(dos::STDOUT_HANDLE, "to the screen\r\n");
  EXPECT_EQ(dos::host::captured_output(), "to the screen\r\n");
  uint8_t buffer[8];
  EXPECT_EQ(dos::read_file(dos::STDIN_HANDLE, buffer, sizeof buffer).value, 3);
  const dos::Result info = dos::get_device_information(dos::STDOUT_HANDLE);
  ASSERT_FALSE(info.failed);
  EXPECT_EQ(info.value & (dos::DEVICE_IS_DEVICE | dos::DEVICE_CONSOLE_OUTPUT),
            dos::DEVICE_IS_DEVICE | dos::DEVICE_CONSOLE_OUTPUT);
}

TEST_P(Files, DeviceInformationOfAFileNamesItsDrive) {
  const uint16_t file = create("F.TXT");
  const dos::Result file_info = dos::get_device_information(file);
  ASSERT_FALSE(file_info.failed);
  EXPECT_EQ(file_info.value, 2) << "drive C:, not a device";
}

TEST_F(HostFiles, TheNullDeviceIsADevice) {
  const dos::Result null = dos::open_file("/dev/null", 0);
  ASSERT_FALSE(null.failed);
  EXPECT_EQ(dos::get_device_information(null.value).value, dos::DEVICE_IS_DEVICE | dos::DEVICE_NUL);
}

}  // namespace
