// Directory services: make a directory, delete a file, find a file.
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "dos/host/dos_time.h"
#include "dos/host/file_attributes.h"
#include "dos/host/host_paths.h"
#include "dos/host/little_endian.h"
#include "dos/host/machine.h"

namespace dos {

namespace {

// Fields of the disk transfer area that find-first fills.
constexpr uint16_t DTA_ATTRIBUTE = 21;
constexpr uint16_t DTA_TIME = 22;
constexpr uint16_t DTA_DATE = 24;
constexpr uint16_t DTA_SIZE = 26;
constexpr uint16_t DTA_NAME = 30;
constexpr size_t DTA_NAME_LENGTH = 12;
// Attributes that a file must be asked for to be found.
constexpr uint16_t ATTR_SEARCH_SPECIFIC = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY;

std::string dos_name(const std::string& host_path) {
  std::string name = host_path.substr(host_path.find_last_of('/') + 1);
  name.resize(std::min(name.size(), DTA_NAME_LENGTH));
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
  return name;
}

void fill_dta(uint8_t DOS_FAR* dta, const struct stat& info, const std::string& host_path) {
  host::machine().arena.check_range(dta, FIND_DTA_SIZE);
  std::fill_n(dta, FIND_DTA_SIZE, 0);
  const host::DosStamp stamp = host::dos_stamp(info.st_mtime);
  dta[DTA_ATTRIBUTE] = static_cast<uint8_t>(host::dos_attributes(info));
  host::put_word(dta + DTA_TIME, stamp.time);
  host::put_word(dta + DTA_DATE, stamp.date);
  const uint32_t size = static_cast<uint32_t>(std::min<off_t>(info.st_size, UINT32_MAX));
  host::put_word(dta + DTA_SIZE, static_cast<uint16_t>(size));
  host::put_word(dta + DTA_SIZE + 2, static_cast<uint16_t>(size >> 16));
  const std::string name = dos_name(host_path);
  std::copy(name.begin(), name.end(), dta + DTA_NAME);
}

}  // namespace

Result make_directory(const char DOS_FAR* path) {
  const host::HostPath target = host::host_path(path);
  if (target.error != 0) return {true, target.error};
  if (mkdir(target.path.c_str(), 0777) != 0) return {true, host::dos_error(errno, target.path)};
  return {false, 0};
}

Result delete_file(const char DOS_FAR* path) {
  const host::HostPath target = host::host_path(path);
  if (target.error != 0) return {true, target.error};
  struct stat info;
  if (lstat(target.path.c_str(), &info) != 0) return {true, host::dos_error(errno, target.path)};
  if (S_ISDIR(info.st_mode) || host::is_read_only(info)) return {true, ERROR_ACCESS_DENIED};
  if (unlink(target.path.c_str()) != 0) return {true, host::dos_error(errno, target.path)};
  return {false, 0};
}

// Wildcards are not expanded: the name is looked for as it stands.
Result find_first(const char DOS_FAR* path, uint16_t attributes) {
  const host::HostPath target = host::host_path(path);
  if (target.error != 0) return {true, target.error};
  struct stat info;
  if (stat(target.path.c_str(), &info) != 0) {
    const uint16_t error = host::dos_error(errno, target.path);
    // The directory was searched and holds no such name.
    if (error == ERROR_FILE_NOT_FOUND) return {true, ERROR_NO_MORE_FILES};
    return {true, error};
  }
  if (host::dos_attributes(info) & ATTR_SEARCH_SPECIFIC & ~attributes) {
    return {true, ERROR_NO_MORE_FILES};
  }
  fill_dta(host::machine().dta, info, target.path);
  return {false, 0};
}

}  // namespace dos
