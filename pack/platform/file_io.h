// Whole-file reads and all-or-nothing writes for the kit builder.
#pragma once

#include <stdint.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace pack {

// The most bytes a file read whole may hold: what an archive's 32-bit
// positions reach.
constexpr uint64_t MAX_READ_BYTES = std::numeric_limits<uint32_t>::max();

// The file's bytes; on failure an empty result and `error` set. What is no
// regular file (a folder, a device, a FIFO) and a file larger than `limit`
// are refused before anything is read; a file that cannot be opened or
// read, and one that grew past `limit` while it was read, are failures too.
std::vector<uint8_t> read_whole_file(const std::filesystem::path& file, std::string& error,
                                     uint64_t limit = MAX_READ_BYTES);

// How reading a stream to its end went.
enum class StreamRead { WHOLE, PAST_LIMIT, FAILED };

// Appends what `in` holds, from where it stands to its end, to `bytes`, in
// pieces of at most 1 MB (of the room `bytes` has reserved, when that is
// less, so that a caller who knows the size reads it at once); stops once `bytes` holds more than `limit`, never
// reading more than one byte past it, so that a small limit takes only the
// first bytes of a stream without end. On FAILED, errno says why; the caller
// words the error, naming what it read.
StreamRead read_stream(std::FILE* in, std::vector<uint8_t>& bytes, uint64_t limit);

// A file open for reading at any position, for a kit read as its walk
// needs it rather than whole. A failed read reads as the end of the file.
class RandomAccessFile {
 public:
  RandomAccessFile() = default;
  RandomAccessFile(const RandomAccessFile&) = delete;
  RandomAccessFile& operator=(const RandomAccessFile&) = delete;
  RandomAccessFile(RandomAccessFile&& other) noexcept;
  RandomAccessFile& operator=(RandomAccessFile&& other) noexcept;
  ~RandomAccessFile();

  // What is no regular file and a file larger than `limit` are refused as
  // read_whole_file refuses them; on failure the result is not open and
  // `error` says why.
  static RandomAccessFile open(const std::filesystem::path& file, std::string& error, uint64_t limit = MAX_READ_BYTES);
  // What `in` holds from where it stands to its end, copied to a temporary
  // file that the system removes however the program ends; `start` is what
  // was read of `in` before. More than `limit` bytes in all is PAST_LIMIT.
  static RandomAccessFile spill(std::FILE* in, std::span<const uint8_t> start, uint64_t limit, StreamRead& read);

  bool is_open() const { return file_ != nullptr; }
  uint64_t size() const { return size_; }
  // Up to out.size() bytes from `position`; fewer at the end of the file.
  size_t read_at(uint64_t position, std::span<uint8_t> out) const;

 private:
  explicit RandomAccessFile(std::FILE* file);

  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
};

// Why `file` must not be replaced by a new output: it exists and is not a
// regular file (a folder, a device, a FIFO, a symbolic link). Empty when it
// is a regular file or does not exist.
std::string output_target_problem(const std::filesystem::path& file);

// A new file that takes the place of `file` only when committed: it is
// written under a fresh name beside `file` and renamed over it at the end,
// so `file` is either complete or untouched. A file not committed is
// removed when the object goes.
class NewFile {
 public:
  NewFile(const std::filesystem::path& file, bool executable);
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile();

  // Empty when the file is open for writing, else why it is not.
  const std::string& error() const { return error_; }
  // False after a write failed (the first failure stays in error()).
  bool write(std::span<const uint8_t> bytes);
  // Closes the file and renames it into place; returns an error text, empty
  // on success.
  std::string commit();

 private:
  void discard();

  std::filesystem::path file_;
  std::filesystem::path temporary_;
  std::FILE* out_ = nullptr;
  std::string error_;
};

// Removes the file; returns an error text, empty on success.
std::string remove_file(const std::filesystem::path& file);

}  // namespace pack
