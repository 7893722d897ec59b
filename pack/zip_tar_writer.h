// Writes a kit's files into a zip, a tar or a compressed tar through
// libarchive, for archives and preservation systems that take those formats.
#pragma once

#include <stdint.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <archive.h>

namespace pack {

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
  static la_ssize_t take_output(struct archive* handle, void* writer, const void* data, size_t size);
  bool pass_on(std::span<const uint8_t> bytes);
  bool fail_with_library_error(const std::string& what);

  struct archive* handle_ = nullptr;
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
