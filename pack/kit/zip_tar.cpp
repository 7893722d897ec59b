/*
 * Reads and writes zip, tar and 7z archives through libarchive, as streams that go forward only.
 * Reading takes two passes: list_zip_tar notes each wanted file with its size and its place among
 * the headers, and ZipTarMembers later opens the archive again and hands out the data, checking it
 * against that listing. Threads may share one ZipTarMembers, which serves them strictly in the
 * order the members were added. ZipTarWriter sends libarchive's output to a sink; for a zip with a
 * comment it holds back the end of the stream until finish can put the comment's length into it.
 */
#include "pack/kit/zip_tar.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>

namespace pack {
namespace {

constexpr size_t READ_BLOCK = 64 * 1024;

using Reader = std::unique_ptr<archive, int (*)(archive*)>;

std::string library_error(archive* handle, const std::string& what) {
  // libarchive gives null here when it has recorded no error text.
  const char* detail = archive_error_string(handle);
  return what + (detail != nullptr ? std::string(": ") + detail : std::string());
}

const char* kind_of(mode_t type) {
  switch (type) {
    case AE_IFLNK: return "a symbolic link, not a file";
    case AE_IFCHR:
    case AE_IFBLK: return "a device, not a file";
    case AE_IFIFO: return "a FIFO, not a file";
    case AE_IFSOCK: return "a socket, not a file";
  }
  return "not a regular file";
}

// Opens `name` in the host's own form of a file name: wide characters on
// Windows, bytes elsewhere.
template <typename Char>
int open_named(archive* handle, const Char* name) {
  if constexpr (std::is_same_v<Char, wchar_t>) {
    return archive_read_open_filename_w(handle, name, READ_BLOCK);
  } else {
    return archive_read_open_filename(handle, name, READ_BLOCK);
  }
}

}  // namespace

namespace {

// The archive at `file` opened for reading, whatever format libarchive
// tells from its contents; null and `error` set when it cannot be.
Reader open_reader(const std::filesystem::path& file, std::string& error) {
  Reader reader(archive_read_new(), archive_read_free);
  if (!reader) {
    error = file.string() + ": not enough memory to read it";
    return Reader(nullptr, archive_read_free);
  }
  // Only what is enabled here is recognised. Compression is a filter apart from the format, so a
  // gzipped tar needs both the tar format and the gzip filter.
  archive_read_support_format_zip(reader.get());
  archive_read_support_format_tar(reader.get());
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_filter_xz(reader.get());
  archive_read_support_filter_bzip2(reader.get());
  archive_read_support_filter_zstd(reader.get());
  archive_read_support_format_7zip(reader.get());
  if (open_named(reader.get(), file.c_str()) != ARCHIVE_OK) {
    // The error text belongs to the handle, so it is copied before `reader` frees it on return.
    error = library_error(reader.get(), file.string());
    return Reader(nullptr, archive_read_free);
  }
  return reader;
}

bool next_header(archive* reader, archive_entry*& entry, int& status) {
  // A warning still leaves a usable entry. On false, `status` lets the caller tell the plain end
  // of the archive, ARCHIVE_EOF, from a failure.
  status = archive_read_next_header(reader, &entry);
  return status == ARCHIVE_OK || status == ARCHIVE_WARN;
}

std::string path_of(archive_entry* entry) {
  // The name is null when the entry has none or libarchive cannot convert it to the current
  // locale.
  const char* stored = archive_entry_pathname(entry);
  return stored != nullptr ? stored : "";
}

// A hard link names a file stored earlier in the archive.
bool is_regular_file(archive_entry* entry) {
  return archive_entry_filetype(entry) == AE_IFREG && archive_entry_hardlink(entry) == nullptr;
}

}  // namespace

ZipTarContents list_zip_tar(const std::filesystem::path& file, uint64_t size_limit, const MemberFilter& wanted) {
  ZipTarContents contents;
  const Reader reader = open_reader(file, contents.error);
  if (!reader) return contents;
  archive_entry* entry = nullptr;
  std::vector<uint8_t> block;
  // `number` counts every header, those skipped or refused as well, because ZipTarMembers::read
  // finds a member by counting headers: in an archive of a folder, a.txt and b.txt, the two files
  // get 1 and 2.
  for (size_t number = 0;; ++number) {
    int status = ARCHIVE_OK;
    if (!next_header(reader.get(), entry, status)) {
      if (status != ARCHIVE_EOF) contents.error = library_error(reader.get(), file.string());
      return contents;
    }
    const std::string path = path_of(entry);
    const mode_t type = archive_entry_filetype(entry);
    // The filter comes before the checks below, so a link or a device nobody asked for is not
    // reported as refused. An empty filter wants everything.
    if (type == AE_IFDIR || (wanted && !wanted(path))) continue;
    if (!is_regular_file(entry)) {
      contents.refused.push_back({path, type == AE_IFREG ? "a hard link, not a file" : kind_of(type), false});
      continue;
    }
    // The size its header gives; else its data counted, not kept.
    uint64_t size = 0;
    if (archive_entry_size_is_set(entry)) {
      size = static_cast<uint64_t>(archive_entry_size(entry));
    } else {
      block.resize(READ_BLOCK);
      // `got` starts at 1 only to enter the loop. Counting stops once the limit is passed, so a
      // huge member costs at most one block more than the limit; its full size stays unknown,
      // hence the "more than" text below.
      for (la_ssize_t got = 1; got > 0 && size <= size_limit; size += static_cast<uint64_t>(got)) {
        got = archive_read_data(reader.get(), block.data(), block.size());
        if (got < 0) {
          contents.error = library_error(reader.get(), file.string() + ": " + path);
          return contents;
        }
      }
    }
    if (size > size_limit) {
      const std::string reason = archive_entry_size_is_set(entry) ? std::to_string(size) + " bytes"
                                                                   : "more than " + std::to_string(size_limit) + " bytes";
      contents.refused.push_back({path, reason, true});
      continue;
    }
    contents.files.push_back({path, archive_entry_mtime(entry), size, number});
  }
}

ZipTarMembers::ZipTarMembers(std::filesystem::path file) : file_(std::move(file)), reader_(nullptr, archive_read_free) {}

ZipTarMembers::~ZipTarMembers() = default;

size_t ZipTarMembers::add(const ZipTarMember& member) {
  // Members must be added in the archive's order, with rising numbers, as read cannot go back to
  // an earlier header. This takes no lock, so adding has to be over before threads begin to read.
  members_.push_back(member);
  return members_.size() - 1;
}

std::vector<uint8_t> ZipTarMembers::read(size_t which, std::string& error) {
  // The lock is held until the member is read, so one thread at a time uses the reader. Each index
  // has to be asked for once: a call for 2 waits until 0 and 1 have had their turns, and a second
  // call for 0 gets the error below.
  std::unique_lock<std::mutex> lock(mutex_);
  turn_changed_.wait(lock, [&] { return turn_ >= which; });
  if (turn_ != which) {
    error = file_.string() + ": a member asked for out of the archive's order";
    return {};
  }
  // Whatever happens to this member, the next one's turn comes.
  struct TurnPasser {
    ZipTarMembers& members;
    // Declared after `lock`, the passer is destroyed before it, so the turn changes while the
    // mutex is still held. The early return above comes before the passer and uses up no turn.
    ~TurnPasser() {
      ++members.turn_;
      members.turn_changed_.notify_all();
    }
  } passer{*this};
  const ZipTarMember& member = members_[which];
  const std::string name = file_.string() + ": " + member.path;
  if (failed_.empty() && !reader_) reader_ = open_reader(file_, failed_);
  archive_entry* entry = nullptr;
  // Reads on until the member's own header is the current one; libarchive skips the data of those
  // passed over. With one header read and a member numbered 3, it reads headers 1, 2 and 3 and
  // leaves headers_read_ at 4.
  while (failed_.empty() && headers_read_ <= member.number) {
    int status = ARCHIVE_OK;
    if (!next_header(reader_.get(), entry, status)) {
      failed_ = status == ARCHIVE_EOF ? file_.string() + ": changed since it was listed, ends before " + member.path
                                      : library_error(reader_.get(), file_.string());
    }
    ++headers_read_;
  }
  if (!failed_.empty()) {
    error = failed_;
    return {};
  }
  if (path_of(entry) != member.path || !is_regular_file(entry)) {
    // A wrong entry here means the whole listing no longer fits, so failed_ is set and later
    // members fail with the same text. A data or size error further down is reported for its own
    // member alone.
    failed_ = file_.string() + ": changed since it was listed, no longer has " + member.path + " in its place";
    error = failed_;
    return {};
  }
  // One byte more than the listing gave shows a member that grew.
  std::vector<uint8_t> bytes(member.size + 1);
  size_t held = 0;
  // For a member listed with 100 bytes the buffer holds 101: ending with 100 held is right, 101
  // means it grew, and fewer means it shrank.
  for (la_ssize_t got = 1; got > 0 && held < bytes.size(); held += static_cast<size_t>(got)) {
    got = archive_read_data(reader_.get(), bytes.data() + held, bytes.size() - held);
    if (got < 0) {
      error = library_error(reader_.get(), name);
      return {};
    }
  }
  if (held != member.size) {
    error = name + ": changed since it was listed, " + (held > member.size ? "more" : "fewer") + " than its " +
            std::to_string(member.size) + " bytes";
    return {};
  }
  // Drops the spare byte. An empty member also gives an empty vector, so callers must tell failure
  // by `error`.
  bytes.pop_back();
  return bytes;
}

std::string_view zip_tar_missing() { return {}; }

namespace {

// The zip's end of central directory record, as libarchive writes it last:
// a signature, the counts and offsets, and the comment length, 0.
constexpr size_t ZIP_END_RECORD_SIZE = 22;
constexpr uint8_t ZIP_END_SIGNATURE[] = {'P', 'K', 5, 6};
// The length takes the record's last two bytes, low byte first.
constexpr size_t ZIP_COMMENT_LENGTH_AT = 20;

constexpr const char* ENTRY_COMMENT_ATTRIBUTE = "user.xdg.comment";
constexpr int FILE_PERMISSIONS = 0644;

}  // namespace

// libarchive's write callback: the output passed on, a zip's end record
// held back for its comment.
struct ZipTarWriter::Output {
  static la_ssize_t take(struct archive*, void* writer, const void* data, size_t size) {
    ZipTarWriter& self = *static_cast<ZipTarWriter*>(writer);
    const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(data), size);
    // Without a comment nothing needs to be held back.
    if (self.zip_comment_.empty()) return self.pass_on(bytes) ? static_cast<la_ssize_t>(size) : -1;
    self.held_back_.insert(self.held_back_.end(), bytes.begin(), bytes.end());
    // Anything beyond the last 22 bytes cannot be part of the end record and goes out: with 22
    // held and 100 more arriving, the oldest 100 are passed on and 22 stay. The erase comes second
    // because the span points into held_back_.
    if (self.held_back_.size() > ZIP_END_RECORD_SIZE) {
      const size_t ready = self.held_back_.size() - ZIP_END_RECORD_SIZE;
      if (!self.pass_on(std::span<const uint8_t>(self.held_back_).first(ready))) return -1;
      self.held_back_.erase(self.held_back_.begin(), self.held_back_.begin() + static_cast<std::ptrdiff_t>(ready));
    }
    return static_cast<la_ssize_t>(size);
  }
};

ZipTarWriter::ZipTarWriter(ZipTarFormat format, ZipTarSink sink, const std::string& archive_comment)
    : handle_(archive_write_new()), sink_(std::move(sink)), keeps_entry_comments_(keeps_entry_comments(format)) {
  if (handle_ == nullptr) {
    failed_ = true;
    error_ = "not enough memory for the archive writer";
    return;
  }
  int status = ARCHIVE_OK;
  if (format == ZipTarFormat::ZIP) {
    status = archive_write_set_format_zip(handle_);
    // A zip ends with its end record: no padding to a block size after it.
    if (status == ARCHIVE_OK) status = archive_write_set_bytes_in_last_block(handle_, 1);
    zip_comment_ = archive_comment.substr(0, ZIP_COMMENT_LIMIT);
    // A cut comment ends before the character it would split.
    if (archive_comment.size() > ZIP_COMMENT_LIMIT) {
      // The test looks at the first byte left out: in UTF-8 a continuation byte there means the
      // cut fell inside a character. If just the first byte of a three-byte character fitted, one
      // pop removes it and the loop stops at that lead byte.
      while (!zip_comment_.empty() && (static_cast<uint8_t>(archive_comment[zip_comment_.size()]) & 0xC0) == 0x80) {
        zip_comment_.pop_back();
      }
    }
  } else if (format == ZipTarFormat::SEVEN_ZIP) {
    status = archive_write_set_format_7zip(handle_);
    if (status == ARCHIVE_OK) status = archive_write_set_bytes_in_last_block(handle_, 1);
  } else {
    // ustar headers, and pax headers only where a name, a size or a
    // comment needs them.
    status = archive_write_set_format_pax_restricted(handle_);
    if (status == ARCHIVE_OK && format == ZipTarFormat::TAR_GZIP) status = archive_write_add_filter_gzip(handle_);
    if (status == ARCHIVE_OK && format == ZipTarFormat::TAR_XZ) status = archive_write_add_filter_xz(handle_);
    if (status == ARCHIVE_OK && format == ZipTarFormat::TAR_BZIP2) status = archive_write_add_filter_bzip2(handle_);
    if (status == ARCHIVE_OK && format == ZipTarFormat::TAR_ZSTD) status = archive_write_add_filter_zstd(handle_);
    // A plain tar is padded to whole 10,240-byte records, as tar writes it;
    // a compressed stream ends where the compressor ends it.
    if (status == ARCHIVE_OK && format != ZipTarFormat::TAR) status = archive_write_set_bytes_in_last_block(handle_, 1);
  }
  // zip_comment_ must be set by now, as Output::take chooses its path by it. The handle keeps
  // `this` for its callbacks, so the writer has to stay at one address.
  if (status == ARCHIVE_OK) status = archive_write_open2(handle_, this, nullptr, &Output::take, nullptr, nullptr);
  if (status != ARCHIVE_OK) fail_with_library_error("cannot start the archive");
}

ZipTarWriter::~ZipTarWriter() {
  // Freeing an archive that was not closed makes libarchive close it, which may call Output::take
  // again; the sink and the held bytes still exist while this body runs.
  if (handle_ != nullptr) archive_write_free(handle_);
}

bool ZipTarWriter::pass_on(std::span<const uint8_t> bytes) {
  // After a failure nothing more reaches the sink, so the output has no gap followed by later
  // bytes.
  if (failed_) return false;
  if (!sink_(bytes)) {
    failed_ = true;
    error_ = "cannot write the archive";
  }
  return !failed_;
}

bool ZipTarWriter::fail_with_library_error(const std::string& what) {
  // The first error is kept: when the sink fails, libarchive reports an error of its own
  // afterwards, and that must not replace the cause.
  if (!failed_) {
    failed_ = true;
    const char* detail = handle_ != nullptr ? archive_error_string(handle_) : nullptr;
    error_ = what + (detail != nullptr ? std::string(": ") + detail : std::string());
  }
  return false;
}

bool ZipTarWriter::add(const ZipTarFile& file) {
  if (failed_) return false;
  const std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
  if (!entry) return fail_with_library_error("not enough memory for an archive entry");
  archive_entry_set_pathname_utf8(entry.get(), file.path.c_str());
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  archive_entry_set_perm(entry.get(), FILE_PERMISSIONS);
  // The size goes into the header, ahead of the data, so it must be set before
  // archive_write_header.
  archive_entry_set_size(entry.get(), static_cast<la_int64_t>(file.bytes.size()));
  archive_entry_set_mtime(entry.get(), static_cast<time_t>(file.modified), 0);
  if (keeps_entry_comments_ && !file.comment.empty()) {
    archive_entry_xattr_add_entry(entry.get(), ENTRY_COMMENT_ATTRIBUTE, file.comment.data(), file.comment.size());
  }
  if (archive_write_header(handle_, entry.get()) != ARCHIVE_OK) return fail_with_library_error(file.path);
  for (size_t done = 0; done < file.bytes.size();) {
    const la_ssize_t written = archive_write_data(handle_, file.bytes.data() + done, file.bytes.size() - done);
    // libarchive may take fewer bytes than offered, hence the loop; 0 counts as a failure, or it
    // would run forever.
    if (written <= 0) return fail_with_library_error(file.path);
    done += static_cast<size_t>(written);
  }
  return !failed_;
}

bool ZipTarWriter::finish() {
  if (failed_) return false;
  // Closing writes out what libarchive still buffers, the zip's end record included, so held_back_
  // is complete only after it.
  if (archive_write_close(handle_) != ARCHIVE_OK) return fail_with_library_error("cannot finish the archive");
  if (zip_comment_.empty()) return !failed_;
  // Checks that the held bytes are an end record without a comment before they are changed;
  // otherwise the length would overwrite other data.
  if (held_back_.size() != ZIP_END_RECORD_SIZE || !std::equal(std::begin(ZIP_END_SIGNATURE), std::end(ZIP_END_SIGNATURE), held_back_.begin()) ||
      held_back_[ZIP_COMMENT_LENGTH_AT] != 0 || held_back_[ZIP_COMMENT_LENGTH_AT + 1] != 0) {
    failed_ = true;
    error_ = "the zip's end record is not where its comment can follow it";
    return false;
  }
  // A comment of 300 bytes, 0x012C, is stored as 0x2C, 0x01. Two bytes hold at most 65,535, which
  // ZIP_COMMENT_LIMIT must not exceed.
  held_back_[ZIP_COMMENT_LENGTH_AT] = static_cast<uint8_t>(zip_comment_.size());
  held_back_[ZIP_COMMENT_LENGTH_AT + 1] = static_cast<uint8_t>(zip_comment_.size() >> 8);
  return pass_on(held_back_) &&
         pass_on(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(zip_comment_.data()), zip_comment_.size()));
}

}  // namespace pack
