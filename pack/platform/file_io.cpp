#include "pack/platform/file_io.h"

#include <cerrno>
#include <cstring>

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

}  // namespace

std::vector<uint8_t> read_whole_file(const fs::path& file, std::string& error, uint64_t limit) {
  uint64_t size = 0;
  error = unreadable_kind(file, limit, size);
  if (!error.empty()) return {};
  std::FILE* in = open_host_file(file, "rb");
  if (in == nullptr) {
    error = "cannot read " + path_text(file) + ": " + std::strerror(errno);
    return {};
  }
  // Room for the file and the byte that shows it has not grown: one read
  // of just what the file needs.
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(size) + 1);
  const StreamRead read = read_stream(in, bytes, limit);
  if (read == StreamRead::PAST_LIMIT) {
    error = path_text(file) + ": grew to more than " + std::to_string(limit) + " bytes while it was read";
  } else if (read == StreamRead::FAILED) {
    error = "cannot read " + path_text(file) + ": " + std::strerror(errno);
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
      if (error) return "cannot look at " + path_text(file) + ": " + error.message();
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
    error_ = "cannot write " + path_text(temporary_) + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::string NewFile::commit() {
  if (!error_.empty()) return error_;
  const bool closed = std::fclose(out_) == 0;
  out_ = nullptr;
  if (!closed) {
    error_ = "cannot write " + path_text(temporary_) + ": " + std::strerror(errno);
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
  if (!fs::remove(file, error) && error) return "cannot remove " + path_text(file) + ": " + error.message();
  return {};
}

}  // namespace pack
