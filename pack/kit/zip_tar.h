// Zips, tars and compressed tars, through libarchive: the formats told by a
// file's name, the files of one read so that a package released that way
// can become a kit, and a kit's files written into one for archives and
// preservation systems that take those formats. Where this build has no
// libarchive (Windows), zip_tar_missing() says so and reading fails with it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// libarchive's handle, kept by the writer.
struct archive;

namespace pack {

// The formats convert writes and create reads.
enum class ZipTarFormat { ZIP, TAR, TAR_GZIP, TAR_XZ };

// The format a file name asks for by its suffix (".zip", ".tar", ".tar.gz"
// or ".tgz", ".tar.xz"), letters in either case; none for any other name.
std::optional<ZipTarFormat> zip_tar_format_of(const std::string& file);

// Where a format keeps comments. A zip keeps the archive's comment in its
// own comment field; a tar (pax headers) keeps each entry's comment as the
// extended attribute user.xdg.comment, which tar restores with --xattrs.
bool keeps_archive_comment(ZipTarFormat format);
bool keeps_entry_comments(ZipTarFormat format);

// The longest comment a zip holds; a longer one is cut there.
constexpr size_t ZIP_COMMENT_LIMIT = 65535;

// Empty where this build reads and writes zips and tars; else why it does
// not, a sentence for an error message and for --help.
std::string_view zip_tar_missing();

struct ZipTarMember {
  std::string path;  // as the archive stores it, folders and name
  int64_t modified;  // seconds since 1970
  std::vector<uint8_t> bytes;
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

// Every regular file of the archive at `file`, whose format libarchive
// tells from its contents; folders are left out, as the paths of the files
// in them carry them. A file of more than `size_limit` bytes is refused and
// its data not kept.
ZipTarContents read_zip_tar(const std::filesystem::path& file, uint64_t size_limit);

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
