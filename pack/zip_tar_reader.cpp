#include "pack/zip_tar_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

#include "pack/zip_tar_format.h"

namespace pack {
namespace {

constexpr size_t READ_BLOCK = 64 * 1024;

using Reader = std::unique_ptr<archive, int (*)(archive*)>;

std::string library_error(archive* handle, const std::string& what) {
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

}  // namespace

ZipTarContents read_zip_tar(const std::filesystem::path& file, uint64_t size_limit) {
  ZipTarContents contents;
  const Reader reader(archive_read_new(), archive_read_free);
  if (!reader) {
    contents.error = file.string() + ": not enough memory to read it";
    return contents;
  }
  archive_read_support_format_zip(reader.get());
  archive_read_support_format_tar(reader.get());
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_filter_xz(reader.get());
  if (archive_read_open_filename(reader.get(), file.c_str(), READ_BLOCK) != ARCHIVE_OK) {
    contents.error = library_error(reader.get(), file.string());
    return contents;
  }
  archive_entry* entry = nullptr;
  std::vector<uint8_t> block(READ_BLOCK);
  for (;;) {
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
      contents.error = library_error(reader.get(), file.string());
      return contents;
    }
    const char* stored = archive_entry_pathname(entry);
    const std::string path = stored != nullptr ? stored : "";
    // A hard link names a file stored earlier in the archive.
    const bool hard_link = archive_entry_hardlink(entry) != nullptr;
    const mode_t type = archive_entry_filetype(entry);
    if (type == AE_IFDIR) continue;
    if (type != AE_IFREG || hard_link) {
      contents.refused.push_back({path, hard_link ? "a hard link, not a file" : kind_of(type), false});
      continue;
    }
    if (archive_entry_size_is_set(entry) && static_cast<uint64_t>(archive_entry_size(entry)) > size_limit) {
      contents.refused.push_back({path, std::to_string(archive_entry_size(entry)) + " bytes", true});
      continue;
    }
    ZipTarMember member{path, archive_entry_mtime(entry), {}};
    if (archive_entry_size_is_set(entry)) member.bytes.reserve(static_cast<size_t>(archive_entry_size(entry)));
    bool too_large = false;
    for (;;) {
      const la_ssize_t got = archive_read_data(reader.get(), block.data(), block.size());
      if (got < 0) {
        contents.error = library_error(reader.get(), file.string() + ": " + path);
        return contents;
      }
      if (got == 0) break;
      member.bytes.insert(member.bytes.end(), block.begin(), block.begin() + got);
      if (member.bytes.size() > size_limit) {
        too_large = true;
        break;
      }
    }
    if (too_large) {
      contents.refused.push_back({path, "more than " + std::to_string(size_limit) + " bytes", true});
      continue;
    }
    contents.files.push_back(std::move(member));
  }
  return contents;
}

}  // namespace pack

namespace pack {

std::string_view zip_tar_missing() { return {}; }

}  // namespace pack
