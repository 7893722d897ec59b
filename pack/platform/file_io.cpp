#include "pack/platform/file_io.h"

#include "pack/platform/error_texts.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "pack/platform/host_system.h"

namespace pack {
namespace fs = std::filesystem;

namespace {

// Why `file` is not read: no regular file, or larger than `limit`; empty
// when it may be, with `size` set to what it holds now (0 when unknown).
std::string unreadable_kind(const fs::path& file, uint64_t limit, uint64_t& size) {
  size = 0;
  std::error_code status_error;
  const fs::file_status status = fs::status(file, status_error);
  if (status.type() == fs::file_type::directory) return path_text(file) + ": is a folder, not a file";
  if (status.type() != fs::file_type::regular && status.type() != fs::file_type::not_found) {
    return path_text(file) + ": is not a regular file (a device, a FIFO or a socket); not read";
  }
  if (status.type() == fs::file_type::not_found) return {};  // the open says why
  const uintmax_t found = fs::file_size(file, status_error);
  if (status_error) return {};
  if (found > limit) {
    return path_text(file) + ": " + std::to_string(found) + " bytes, more than the " + std::to_string(limit) +
           " it may hold";
  }
  size = found;
  return {};
}

// The file opened for reading once it is known to be a regular file within
// `limit` bytes (its size in `size`); nullptr with the reason in `error`.
std::FILE* open_readable(const fs::path& file, uint64_t limit, uint64_t& size, std::string& error) {
  error = unreadable_kind(file, limit, size);
  if (!error.empty()) return nullptr;
  std::FILE* in = open_host_file(file, "rb");
  if (in == nullptr) error = "cannot read " + path_text(file) + ": " + errno_text(errno);
  return in;
}

}  // namespace

std::vector<uint8_t> read_whole_file(const fs::path& file, std::string& error, uint64_t limit) {
  uint64_t size = 0;
  std::FILE* in = open_readable(file, limit, size, error);
  if (in == nullptr) return {};
  // Room for the file and the byte that shows it has not grown: one read
  // of just what the file needs.
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(size) + 1);
  const StreamRead read = read_stream(in, bytes, limit);
  if (read == StreamRead::PAST_LIMIT) {
    error = path_text(file) + ": grew to more than " + std::to_string(limit) + " bytes while it was read";
  } else if (read == StreamRead::FAILED) {
    error = "cannot read " + path_text(file) + ": " + errno_text(errno);
  }
  std::fclose(in);
  if (!error.empty()) return {};
  // A file that grew while it was read may have left room unused.
  if (bytes.capacity() - bytes.size() > bytes.size() / 8) bytes.shrink_to_fit();
  return bytes;
}

StreamRead read_stream(std::FILE* in, std::vector<uint8_t>& bytes, uint64_t limit) {
  constexpr size_t PIECE = 1 << 20;
  for (;;) {
    const size_t had = bytes.size();
    if (had > limit) return StreamRead::PAST_LIMIT;
    const size_t room = bytes.capacity() - had;
    const size_t piece = room != 0 && room < PIECE ? room : PIECE;
    const size_t wanted = limit - had >= piece ? piece : static_cast<size_t>(limit - had) + 1;
    bytes.resize(had + wanted);
    const size_t got = std::fread(bytes.data() + had, 1, wanted, in);
    bytes.resize(had + got);
    if (got < wanted) return std::ferror(in) ? StreamRead::FAILED : StreamRead::WHOLE;
  }
}

namespace {

// Up to `count` bytes at `position`, fewer at the end or on a failure. A
// positioned read, which leaves the stream's own position alone, so that
// reads from several threads at once do not disturb each other.
size_t read_at_position(std::FILE* file, uint64_t position, uint8_t* out, size_t count) {
  size_t done = 0;
#ifdef _WIN32
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  while (done < count) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(position + done);
    at.OffsetHigh = static_cast<DWORD>((position + done) >> 32);
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
    if (!ReadFile(handle, out + done, wanted, &got, &at) || got == 0) break;
    done += got;
  }
#else
  while (done < count) {
    const ssize_t got = pread(fileno(file), out + done, count - done, static_cast<off_t>(position + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
#endif
  return done;
}

uint64_t size_of(std::FILE* file) {
#ifdef _WIN32
  if (_fseeki64(file, 0, SEEK_END) != 0) return 0;
  const long long end = _ftelli64(file);
#else
  if (fseeko(file, 0, SEEK_END) != 0) return 0;
  const off_t end = ftello(file);
#endif
  return end < 0 ? 0 : static_cast<uint64_t>(end);
}

}  // namespace

RandomAccessFile::RandomAccessFile(std::FILE* file) : file_(file), size_(size_of(file)) {}

RandomAccessFile::RandomAccessFile(RandomAccessFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), size_(other.size_) {}

RandomAccessFile& RandomAccessFile::operator=(RandomAccessFile&& other) noexcept {
  if (this != &other) {
    if (file_ != nullptr) std::fclose(file_);
    file_ = std::exchange(other.file_, nullptr);
    size_ = other.size_;
  }
  return *this;
}

RandomAccessFile::~RandomAccessFile() {
  if (file_ != nullptr) std::fclose(file_);
}

RandomAccessFile RandomAccessFile::open(const fs::path& file, std::string& error, uint64_t limit) {
  uint64_t size = 0;
  std::FILE* in = open_readable(file, limit, size, error);
  if (in == nullptr) return {};
  RandomAccessFile opened(in);
  if (opened.size() > limit) {
    error = path_text(file) + ": grew to more than " + std::to_string(limit) + " bytes while it was opened";
    return {};
  }
  return opened;
}

RandomAccessFile RandomAccessFile::spill(std::FILE* in, std::span<const uint8_t> start, uint64_t limit,
                                         StreamRead& read) {
  // Unlinked at once where the system allows it (and removed at its close
  // elsewhere), so that no exit path leaves it behind.
  std::FILE* spilled = std::tmpfile();
  if (spilled == nullptr) {
    read = StreamRead::FAILED;
    return {};
  }
  RandomAccessFile file(spilled);
  std::vector<uint8_t> piece(std::min<uint64_t>(1 << 20, limit + 1));
  uint64_t total = start.size();
  bool written = std::fwrite(start.data(), 1, start.size(), spilled) == start.size();
  read = StreamRead::WHOLE;
  while (written && total <= limit) {
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(piece.size(), limit + 1 - total));
    const size_t got = std::fread(piece.data(), 1, wanted, in);
    written = std::fwrite(piece.data(), 1, got, spilled) == got;
    total += got;
    if (got < wanted) {
      if (std::ferror(in)) read = StreamRead::FAILED;
      break;
    }
  }
  if (!written || std::fflush(spilled) != 0) read = StreamRead::FAILED;
  if (read == StreamRead::WHOLE && total > limit) read = StreamRead::PAST_LIMIT;
  if (read != StreamRead::WHOLE) return {};
  file.size_ = total;
  return file;
}

size_t RandomAccessFile::read_at(uint64_t position, std::span<uint8_t> out) const {
  if (file_ == nullptr || position >= size_) return 0;
  return read_at_position(file_, position, out.data(), static_cast<size_t>(std::min<uint64_t>(out.size(), size_ - position)));
}

std::string output_target_problem(const fs::path& file) {
  if (is_host_device_name(path_text(file.filename()))) {
    return path_text(file) + " is a device name on this system; not written";
  }
  std::error_code error;
  const fs::file_status status = fs::symlink_status(file, error);
  switch (status.type()) {
    case fs::file_type::not_found:
    case fs::file_type::regular:
      return {};
    case fs::file_type::symlink:
      return path_text(file) + " is a symbolic link; not replaced";
    case fs::file_type::directory:
      return path_text(file) + " is a folder; not replaced";
    default:
      if (error) return "cannot look at " + path_text(file) + ": " + error_text(error);
      return path_text(file) + " exists and is not a regular file (a device or a FIFO); not replaced";
  }
}

NewFile::NewFile(const fs::path& file, bool executable) : file_(file) {
  out_ = create_file_beside(file, executable, temporary_, error_);
}

NewFile::~NewFile() { discard(); }

void NewFile::discard() {
  if (out_ == nullptr) return;
  std::fclose(out_);
  out_ = nullptr;
  std::error_code ignored;
  fs::remove(temporary_, ignored);
  forget_temporary(temporary_);
}

bool NewFile::write(std::span<const uint8_t> bytes) {
  if (!error_.empty()) return false;
  // An empty span may have no data pointer, which fwrite must not be given.
  if (bytes.empty()) return true;
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) {
    error_ = "cannot write " + path_text(temporary_) + ": " + errno_text(errno);
    return false;
  }
  return true;
}

std::string NewFile::commit() {
  if (!error_.empty()) return error_;
  const bool closed = std::fclose(out_) == 0;
  out_ = nullptr;
  if (!closed) {
    error_ = "cannot write " + path_text(temporary_) + ": " + errno_text(errno);
  } else if (replace_with_file(temporary_, file_, error_)) {
    return error_;
  }
  std::error_code ignored;
  fs::remove(temporary_, ignored);
  forget_temporary(temporary_);
  return error_;
}

std::string remove_file(const fs::path& file) {
  std::error_code error;
  if (!fs::remove(file, error) && error) return "cannot remove " + path_text(file) + ": " + error_text(error);
  return {};
}

}  // namespace pack
