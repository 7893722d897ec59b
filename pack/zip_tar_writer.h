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

#include "pack/zip_tar_format.h"

namespace pack {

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
