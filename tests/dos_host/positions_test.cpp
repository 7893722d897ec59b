// File positions: each handle its own, right after short reads and failed
// seeks, and the file as it is now whoever changed it; pipes and devices,
// which have no position, on the host.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "dos/host/host_file_system.h"
#include "dos/services.h"
#include "test_disk.h"

namespace {

using Positions = DiskTest;
INSTANTIATE_ON_BOTH_BACK_ENDS(Positions);
using HostPositions = HostDiskTest;

const uint8_t* bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

uint16_t opened(const dos::Result result) {
  EXPECT_FALSE(result.failed) << "error " << result.value;
  return result.value;
}

void write_text(uint16_t handle, const std::string& text) {
  const dos::Result written = dos::write_file(handle, bytes(text), static_cast<uint16_t>(text.size()));
  ASSERT_FALSE(written.failed);
  ASSERT_EQ(written.value, text.size());
}

// Up to `count` bytes from the handle's position.
std::string read_text(uint16_t handle, uint16_t count) {
  std::string buffer(count, '\0');
  const dos::Result got = dos::read_file(handle, reinterpret_cast<uint8_t*>(buffer.data()), count);
  EXPECT_FALSE(got.failed) << "error " << got.value;
  return got.failed ? std::string() : buffer.substr(0, got.value);
}

uint32_t position(uint16_t handle) {
  const dos::SeekResult here = dos::seek(handle, 0, dos::SEEK_FROM_CURRENT);
  EXPECT_FALSE(here.failed);
  return here.position;
}

TEST_P(Positions, TwoHandlesOnOneFileMoveApart) {
  const uint16_t writer = opened(dos::create_file("TWO.BIN", dos::ATTR_NORMAL));
  write_text(writer, "0123456789");
  const uint16_t reader = opened(dos::open_file("TWO.BIN", 0));
  EXPECT_EQ(read_text(reader, 4), "0123");
  EXPECT_EQ(position(reader), 4u);
  EXPECT_EQ(position(writer), 10u) << "the other handle's read moved only its own position";

  write_text(writer, "AB");
  EXPECT_EQ(read_text(reader, 3), "456");
  EXPECT_EQ(dos::seek(reader, 0, dos::SEEK_FROM_END).position, 12u) << "the end the other handle made";
  EXPECT_EQ(dos::seek(reader, 8, dos::SEEK_FROM_START).position, 8u);
  EXPECT_EQ(read_text(reader, 16), "89AB") << "what the other handle wrote";
  EXPECT_EQ(position(writer), 12u);
  dos::close_file(writer);
  dos::close_file(reader);
}

TEST_P(Positions, ShortReadsAndFailedSeeksLeaveThePositionRight) {
  disk().write("TEN.TXT", "0123456789");
  const uint16_t handle = opened(dos::open_file("TEN.TXT", 2));
  ASSERT_EQ(dos::seek(handle, 6, dos::SEEK_FROM_START).position, 6u);
  EXPECT_EQ(read_text(handle, 100), "6789");
  EXPECT_EQ(position(handle), 10u) << "after the bytes that were there";
  EXPECT_EQ(read_text(handle, 100), "");
  EXPECT_EQ(position(handle), 10u) << "a read at the end moves nothing";

  struct FailedSeek {
    uint32_t offset;
    dos::SeekMethod method;
  };
  for (const FailedSeek bad : {FailedSeek{static_cast<uint32_t>(-11), dos::SEEK_FROM_CURRENT},
                               FailedSeek{static_cast<uint32_t>(-11), dos::SEEK_FROM_END}}) {
    const dos::SeekResult failed = dos::seek(handle, bad.offset, bad.method);
    EXPECT_TRUE(failed.failed) << "method " << int{bad.method};
    EXPECT_EQ(failed.error, dos::ERROR_GENERAL_FAILURE) << "method " << int{bad.method};
    EXPECT_EQ(position(handle), 10u) << "method " << int{bad.method};
  }
  EXPECT_EQ(dos::seek(handle, static_cast<uint32_t>(-3), dos::SEEK_FROM_CURRENT).position, 7u);
  write_text(handle, "xy");
  EXPECT_EQ(position(handle), 9u);
  EXPECT_EQ(read_text(handle, 5), "9");
  EXPECT_EQ(dos::write_file(handle, bytes(""), 0).value, 0);
  dos::close_file(handle);
  EXPECT_EQ(disk().read("TEN.TXT"), "0123456xy9") << "a write of nothing at the end cuts nothing";
}

// Another program may rewrite, grow or cut a file the program has open: each
// read and each seek from the end takes the file as it is then.
TEST_F(HostPositions, AFileChangedByAnotherProgramIsReadAsItIsNow) {
  disk().write("SHARED.TXT", "first");
  const uint16_t handle = opened(dos::open_file("SHARED.TXT", 0));
  EXPECT_EQ(read_text(handle, 2), "fi");
  disk().write("SHARED.TXT", "FIRST and more");
  EXPECT_EQ(read_text(handle, 5), "RST a");
  EXPECT_EQ(dos::seek(handle, 0, dos::SEEK_FROM_END).position, 14u);
  ASSERT_EQ(dos::seek(handle, 3, dos::SEEK_FROM_START).position, 3u);
  std::filesystem::resize_file("SHARED.TXT", 2);
  EXPECT_EQ(read_text(handle, 5), "") << "past the end it has now";
  EXPECT_EQ(position(handle), 3u);
  dos::close_file(handle);
}

// A pipe gives its bytes in the order written, whatever seek says, and DOS
// reports position 0 for it. It is read only: no DOS program writes into
// one (a write open is refused, as for any file that is not a regular one).
TEST_F(HostPositions, APipeHasNoPosition) {
  ASSERT_EQ(mkfifo("PIPE", 0600), 0);
  // The writer: nothing is read from the pipe unless the bytes went in, it would wait.
  const int writer = open("PIPE", O_RDWR);
  ASSERT_GE(writer, 0);
  EXPECT_EQ(dos::open_file("PIPE", 2).value, dos::ERROR_ACCESS_DENIED);
  const uint16_t handle = opened(dos::open_file("PIPE", 0));
  ASSERT_EQ(write(writer, "abc", 3), 3);
  EXPECT_EQ(dos::seek(handle, 5, dos::SEEK_FROM_START).position, 0u);
  EXPECT_EQ(read_text(handle, 2), "ab");
  ASSERT_EQ(write(writer, "d", 1), 1);
  EXPECT_EQ(position(handle), 0u);
  EXPECT_EQ(read_text(handle, 2), "cd");
  dos::close_file(handle);
  close(writer);
}

// A pipe put in the place of a regular file between the lookup of its name
// and its opening is still used as a pipe, whether it is first read or
// first asked for its end; opened for writing it is refused.
TEST_F(HostPositions, APipeThatReplacedAFileAfterItsLookupIsStillAPipe) {
  for (const bool seek_first : {false, true}) {
    disk().write("SWAP.TXT", "regular");
    const std::shared_ptr<dos::host::FileSystem> files = dos::host::make_host_file_system();
    ASSERT_EQ(files->find("SWAP.TXT").error, 0);
    std::filesystem::remove("SWAP.TXT");
    ASSERT_EQ(mkfifo("SWAP.TXT", 0600), 0);
    const int writer = open("SWAP.TXT", O_RDWR);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(files->open("SWAP.TXT", 2).error, dos::ERROR_ACCESS_DENIED);
    ASSERT_EQ(files->find("SWAP.TXT").error, 0);
    const dos::host::Opened swapped = files->open("SWAP.TXT", 0);
    ASSERT_EQ(swapped.error, 0);
    if (seek_first) {
      EXPECT_EQ(files->seek(swapped.file, 0, dos::SEEK_FROM_END).position, 0u);
      EXPECT_EQ(files->seek(swapped.file, 2, dos::SEEK_FROM_START).position, 0u);
    }
    ASSERT_EQ(write(writer, "pipe", 4), 4) << "nothing to read: the read would wait";
    EXPECT_EQ(files->seek(swapped.file, 2, dos::SEEK_FROM_CURRENT).position, 0u) << seek_first;
    uint8_t got[4] = {};
    ASSERT_EQ(files->read(swapped.file, got, 4).count, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 4), "pipe") << seek_first;
    files->close(swapped.file);
    close(writer);
    std::filesystem::remove("SWAP.TXT");
  }
}

}  // namespace
