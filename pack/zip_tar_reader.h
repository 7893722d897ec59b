// Reads the files of a zip, a tar or a compressed tar through libarchive,
// so that a package released in one of those formats can become a kit.
#pragma once

#include <stdint.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pack {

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

}  // namespace pack
