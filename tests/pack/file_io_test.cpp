/*
 * Checks reading a stream into memory up to a limit, and reading at any offset from a file that
 * was opened or spilled from a stream. stream_of() writes a computed byte pattern to a temporary
 * stream, the code under test reads it, and holds_pattern() recomputes the pattern to compare. The
 * two must use the same formula.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "pack/platform/file_io.h"

namespace pack {
namespace {

constexpr size_t MEGABYTE = 1 << 20;

// Lets a unique_ptr close the stream, so a test that leaves early through a failed assertion does
// not leak it.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A temporary stream holding `size` bytes of a pattern that shows a piece
// lost, repeated or shifted, rewound for reading.
File stream_of(size_t size) {
  File file(std::tmpfile());
  // i * 7 alone would repeat every 256 bytes and hide a lost block. The slower i / 251 breaks
  // that: byte 0 is 0 but byte 256 is 1, and bytes a megabyte apart differ by 81 or 82.
  for (size_t i = 0; i < size; ++i) std::fputc(static_cast<int>((i * 7 + i / 251) & 0xFF), file.get());
  std::rewind(file.get());
  return file;
}

// The vector must end exactly where the pattern does, so surplus bytes fail too. Bytes before
// `from` are not looked at; callers check those themselves.
bool holds_pattern(const std::vector<uint8_t>& bytes, size_t from, size_t size) {
  if (bytes.size() != from + size) return false;
  for (size_t i = 0; i < size; ++i) {
    if (bytes[from + i] != static_cast<uint8_t>((i * 7 + i / 251) & 0xFF)) return false;
  }
  return true;
}

TEST(ReadStream, ReadsToTheEndAcrossPieces) {
  const size_t sizes[] = {0, 1, MEGABYTE - 1, MEGABYTE, MEGABYTE + 1, 2 * MEGABYTE + 3};
  for (const size_t size : sizes) {
    SCOPED_TRACE(size);
    const File in = stream_of(size);
    ASSERT_NE(in, nullptr);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(read_stream(in.get(), bytes, MAX_READ_BYTES), StreamRead::WHOLE);
    EXPECT_TRUE(holds_pattern(bytes, 0, size));
  }
}

TEST(ReadStream, AppendsToWhatIsHeld) {
  const File in = stream_of(MEGABYTE + 5);
  ASSERT_NE(in, nullptr);
  std::vector<uint8_t> bytes = {0xAA, 0xBB};
  EXPECT_EQ(read_stream(in.get(), bytes, MAX_READ_BYTES), StreamRead::WHOLE);
  EXPECT_EQ(bytes[0], 0xAA);
  EXPECT_EQ(bytes[1], 0xBB);
  EXPECT_TRUE(holds_pattern(bytes, 2, MEGABYTE + 5));
}

// The limit itself is still allowed; one byte more is refused.
TEST(ReadStream, StopsPastTheLimit) {
  const struct {
    size_t size;
    uint64_t limit;
    StreamRead expected;
  } cases[] = {
      {100, 100, StreamRead::WHOLE},
      {101, 100, StreamRead::PAST_LIMIT},
      {MEGABYTE, MEGABYTE, StreamRead::WHOLE},
      {MEGABYTE + 1, MEGABYTE, StreamRead::PAST_LIMIT},
      {2 * MEGABYTE + 1, MEGABYTE + 7, StreamRead::PAST_LIMIT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " bytes, limit " << c.limit);
    const File in = stream_of(c.size);
    ASSERT_NE(in, nullptr);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(read_stream(in.get(), bytes, c.limit), c.expected);
    if (c.expected == StreamRead::WHOLE) {
      EXPECT_TRUE(holds_pattern(bytes, 0, c.size));
    } else {
      // After a refusal the vector holds more than the limit, so its contents are not a usable
      // result.
      EXPECT_GT(bytes.size(), c.limit);
    }
  }
}

TEST(ReadStream, ReportsAFailedRead) {
  // A stream open for writing only cannot be read.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / (std::to_string(getpid()) + ".write-only");
  {
    const File out(std::fopen(file.string().c_str(), "wb"));
    ASSERT_NE(out, nullptr);
    std::vector<uint8_t> bytes;
    // A failed read must not pass for an empty stream, which would also leave the vector empty but
    // report WHOLE.
    EXPECT_EQ(read_stream(out.get(), bytes, MAX_READ_BYTES), StreamRead::FAILED);
    EXPECT_TRUE(bytes.empty());
  }
  std::filesystem::remove(file);
}

// Standard input is spilled to a temporary file that is then read where
// the reader asks: the bytes read first come before the rest, and a stream
// longer than the limit is refused.
TEST(RandomAccessFile, SpillsAStreamAndReadsItAnywhere) {
  // The limit counts the bytes read earlier as well: 4 + 100 just fits 104, and 4 + 101 does not.
  const struct {
    size_t size;
    uint64_t limit;
    StreamRead expected;
  } cases[] = {
      {0, 100, StreamRead::WHOLE},
      {100, 104, StreamRead::WHOLE},
      {101, 104, StreamRead::PAST_LIMIT},
      {2 * MEGABYTE + 3, MAX_READ_BYTES, StreamRead::WHOLE},
      {2 * MEGABYTE + 3, MEGABYTE, StreamRead::PAST_LIMIT},
  };
  const std::vector<uint8_t> start = {'M', 'Z', 1, 2};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " bytes, limit " << c.limit);
    const File in = stream_of(c.size);
    ASSERT_NE(in, nullptr);
    // Starts as FAILED, which no row expects, so spill() has to set it.
    StreamRead read = StreamRead::FAILED;
    const RandomAccessFile file = RandomAccessFile::spill(in.get(), start, c.limit, read);
    EXPECT_EQ(read, c.expected);
    EXPECT_EQ(file.is_open(), c.expected == StreamRead::WHOLE);
    if (!file.is_open()) continue;
    ASSERT_EQ(file.size(), start.size() + c.size);
    // Ten bytes more than the file, so that the first read runs past its end.
    std::vector<uint8_t> bytes(file.size() + 10);
    // Read back to front, in pieces that cross the start, then past the end.
    size_t end = bytes.size();
    while (end > 0) {
      const size_t from = end > 3000 ? end - 3000 : 0;
      // Each read asks for up to 3000 bytes ending where the previous one began. With 2097159
      // bytes in the file the first starts at 2094169 and gets 2990, the ten beyond the end being
      // left out.
      const size_t got = file.read_at(from, std::span(bytes).subspan(from, end - from));
      EXPECT_EQ(got, from >= file.size() ? 0 : std::min<size_t>(end, file.size()) - from);
      end = from;
    }
    // Drops the ten extra bytes, as holds_pattern() insists on the exact size.
    bytes.resize(file.size());
    EXPECT_TRUE(std::equal(start.begin(), start.end(), bytes.begin()));
    EXPECT_TRUE(holds_pattern(bytes, start.size(), c.size));
  }
}

TEST(RandomAccessFile, RefusesWhatIsNoFileOrTooLarge) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / (std::to_string(getpid()) + ".bytes");
  {
    // The inner block closes the stream, which flushes the ten digits to disk before the file is
    // opened again.
    const File out(std::fopen(file.string().c_str(), "wb"));
    ASSERT_NE(out, nullptr);
    std::fputs("0123456789", out.get());
  }
  std::string error;
  const RandomAccessFile opened = RandomAccessFile::open(file, error);
  EXPECT_EQ(error, "");
  ASSERT_TRUE(opened.is_open());
  std::vector<uint8_t> tail(8);
  // Eight bytes are asked for at offset 6 of ten, so a short count of 4 is the normal answer at
  // the end, not an error.
  EXPECT_EQ(opened.read_at(6, tail), 4u);
  EXPECT_EQ(std::string(tail.begin(), tail.begin() + 4), "6789");
  // The same file is now one byte over the limit, so it is refused by size alone.
  EXPECT_FALSE(RandomAccessFile::open(file, error, 9).is_open());
  EXPECT_NE(error.find("more than the 9"), std::string::npos) << error;
  EXPECT_FALSE(RandomAccessFile::open(file.parent_path(), error).is_open());
  EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace pack
