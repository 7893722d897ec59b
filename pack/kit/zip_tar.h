// Zips, tars and compressed tars, through libarchive: the formats told by a
// file's name, the files of one listed and then read one at a time so that
// a package released that way can become a kit, and a kit's files written into one for archives and
// preservation systems that take those formats. Where this build has no
// libarchive (Windows), zip_tar_missing() says so and reading fails with it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// libarchive's handle, kept by the writer.
struct archive;

namespace pack {

// The formats convert writes and create reads.
enum class ZipTarFormat { ZIP, TAR, TAR_GZIP, TAR_XZ, TAR_BZIP2, TAR_ZSTD, SEVEN_ZIP };

// The format a file name asks for by its suffix (".zip", ".tar", ".tar.gz"
// or ".tgz", ".tar.xz", ".tar.bz2", ".tar.zst", ".7z"), letters in either
// case; none for any other name.
std::optional<ZipTarFormat> zip_tar_format_of(const std::string& file);
// The format by its name as --format gives it: the suffix without its dot
// ("zip", "tar.gz", "7z"); none for any other name.
std::optional<ZipTarFormat> zip_tar_format_named(const std::string& name);
// The suffix a file of the format gets: ".zip", ".tar.gz", ".7z".
std::string_view zip_tar_suffix(ZipTarFormat format);
// The names zip_tar_format_named takes, for messages: "zip, tar, ...".
constexpr const char* ZIP_TAR_FORMAT_NAMES = "zip, tar, tar.gz (tgz), tar.xz, tar.bz2, tar.zst or 7z";

// Where a format keeps comments. A zip keeps the archive's comment in its
// own comment field; a tar (pax headers) keeps each entry's comment as the
// extended attribute user.xdg.comment, which tar restores with --xattrs; a
// 7z keeps neither.
bool keeps_archive_comment(ZipTarFormat format);
bool keeps_entry_comments(ZipTarFormat format);

// The longest comment a zip holds; a longer one is cut there.
constexpr size_t ZIP_COMMENT_LIMIT = 65535;

// Empty where this build reads and writes zips and tars; else why it does
// not, a sentence for an error message and for --help.
std::string_view zip_tar_missing();

// A regular file of a zip or tar, as its header gives it (or a count of its
// data, where the header has no size).
struct ZipTarMember {
  std::string path;  // as the archive stores it, folders and name
  int64_t modified;  // seconds since 1970
  uint64_t size;
  size_t number;  // its place among all the archive's members, from 0
};

// A member that is neither a file nor a folder (a link, a device), or a
// file larger than the limit.
struct ZipTarRefusal {
  std::string path;
  std::string reason;  // "a symbolic link, not a file", "1000 bytes"
  bool too_large;
};

struct ZipTarContents {
  std::vector<ZipTarMember> files;  // regular files, in archive order
  std::vector<ZipTarRefusal> refused;
  std::string error;  // empty when the whole archive was read
};

// Whether a member, by its stored path, is wanted at all.
using MemberFilter = std::function<bool(const std::string& path)>;

// Every regular file of the archive at `file`, whose format libarchive
// tells from its contents, and every member that is neither a file nor a
// folder, none of their data held: folders are left out, as the paths of
// the files in them carry them, and so are the members that `wanted` (when
// given) does not take, whose data is never expanded. A file of more than
// `size_limit` bytes is refused.
ZipTarContents list_zip_tar(const std::filesystem::path& file, uint64_t size_limit, const MemberFilter& wanted = {});

// The data of listed members, read from the archive once, in its own order,
// however many threads ask: each member's bytes are held only by the one
// who asked for them, so that memory stays what the members in work take.
class ZipTarMembers {
 public:
  explicit ZipTarMembers(std::filesystem::path file);
  ZipTarMembers(const ZipTarMembers&) = delete;
  ZipTarMembers& operator=(const ZipTarMembers&) = delete;
  ~ZipTarMembers();

  // Adds a member, listed by list_zip_tar(), after those added before it in
  // archive order; returns the number to read it by.
  size_t add(const ZipTarMember& member);
  // Member `which`'s bytes, once those before it were read (every member is
  // asked for once, each from a thread that does not wait for a later
  // one); empty and `error` set when the archive cannot be read or is no
  // longer as it was listed.
  std::vector<uint8_t> read(size_t which, std::string& error);
  const ZipTarMember& member(size_t which) const { return members_[which]; }

 private:
  const std::filesystem::path file_;
  std::vector<ZipTarMember> members_;
  std::mutex mutex_;
  std::condition_variable turn_changed_;
  size_t turn_ = 0;  // the member to read next
  std::unique_ptr<::archive, int (*)(::archive*)> reader_;  // opened at the first read
  size_t headers_read_ = 0;
  std::string failed_;  // why no more members can be read
};

struct ZipTarFile {
  std::string path;  // '/' between folders, UTF-8
  int64_t modified;  // seconds since 1970
  std::span<const uint8_t> bytes;
  std::string comment;  // UTF-8; empty for none, and left out where the format has no place
};

// Takes the output in order; false when it could not be written.
using ZipTarSink = std::function<bool(std::span<const uint8_t>)>;

class ZipTarWriter {
 public:
  // `archive_comment` (UTF-8) goes where the format keeps one.
  ZipTarWriter(ZipTarFormat format, ZipTarSink sink, const std::string& archive_comment);
  ZipTarWriter(const ZipTarWriter&) = delete;
  ZipTarWriter& operator=(const ZipTarWriter&) = delete;
  ~ZipTarWriter();

  // Both return false after a failure, which error() names.
  bool add(const ZipTarFile& file);
  bool finish();
  const std::string& error() const { return error_; }

 private:
  struct Output;  // what libarchive writes, taken by its callback
  bool pass_on(std::span<const uint8_t> bytes);
  bool fail_with_library_error(const std::string& what);

  ::archive* handle_ = nullptr;
  ZipTarSink sink_;
  bool keeps_entry_comments_ = false;
  // A zip's comment follows its end record, whose last field gives the
  // comment's length: the writer keeps the record back until the end to
  // fill that field in.
  std::string zip_comment_;
  std::vector<uint8_t> held_back_;
  bool failed_ = false;
  std::string error_;
};

}  // namespace pack
