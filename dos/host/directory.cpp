// Directory services: make a directory, delete or rename a file, find a file.
#include <algorithm>

#include "dos/host/dos_path.h"
#include "dos/host/machine.h"
#include "dos/little_endian.h"

namespace dos {

namespace {

using host::machine;

// Fields of the disk transfer area that find-first fills.
constexpr uint16_t DTA_TIME = 22;
constexpr uint16_t DTA_DATE = 24;
constexpr uint16_t DTA_SIZE = 26;
constexpr uint16_t DTA_NAME = 30;
constexpr size_t DTA_NAME_LENGTH = 12;
// Attributes that a file must be asked for to be found.
constexpr uint16_t ATTR_SEARCH_SPECIFIC = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY;

uint16_t dos_attributes(const host::NodeInfo& info) {
  if (info.directory) return ATTR_DIRECTORY;
  if (info.device) return ATTR_DEVICE;
  return info.read_only ? ATTR_ARCHIVE | ATTR_READ_ONLY : ATTR_ARCHIVE;
}

std::string dos_name(const std::string& stored) {
  std::string name = stored.substr(0, DTA_NAME_LENGTH);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
  return name;
}

void fill_dta(FarPtr<uint8_t> dta, const host::NodeInfo& info) {
  machine().arena.check_range(dta, FIND_DTA_SIZE);
  std::fill_n(dta, FIND_DTA_SIZE, 0);
  dta[DTA_ATTRIBUTE] = static_cast<uint8_t>(dos_attributes(info));
  put_le16(dta + DTA_TIME, info.stamp.time);
  put_le16(dta + DTA_DATE, info.stamp.date);
  put_le16(dta + DTA_SIZE, static_cast<uint16_t>(info.size));
  put_le16(dta + DTA_SIZE + 2, static_cast<uint16_t>(info.size >> 16));
  const std::string name = dos_name(info.name);
  std::copy(name.begin(), name.end(), dta + DTA_NAME);
}

}  // namespace

Result make_directory(FarPtr<const char> path) {
  const host::DosPath target = host::dos_path(path);
  if (target.error != 0) return {true, target.error};
  const uint16_t error = machine().file_system->make_directory(target.path);
  return {error != 0, error};
}

Result delete_file(FarPtr<const char> path) {
  const host::DosPath target = host::dos_path(path);
  if (target.error != 0) return {true, target.error};
  const host::Lookup found = machine().file_system->find(target.path);
  if (found.error != 0) return {true, found.error};
  if (found.info.directory || found.info.read_only) return {true, ERROR_ACCESS_DENIED};
  const uint16_t error = machine().file_system->remove(target.path);
  return {error != 0, error};
}

// Files only, within the drive; the new name must be free.
Result rename_file(FarPtr<const char> from, FarPtr<const char> to) {
  const host::DosPath source = host::dos_path(from);
  if (source.error != 0) return {true, source.error};
  const host::DosPath target = host::dos_path(to);
  if (target.error != 0) return {true, target.error};
  host::FileSystem& files = *machine().file_system;
  const host::Lookup taken = files.find(target.path);
  if (taken.error == 0) return {true, ERROR_ACCESS_DENIED};
  if (taken.error != ERROR_FILE_NOT_FOUND) return {true, taken.error};
  const host::Lookup found = files.find(source.path);
  if (found.error != 0) return {true, found.error};
  if (found.info.directory) return {true, ERROR_ACCESS_DENIED};
  const uint16_t error = files.rename(source.path, target.path);
  return {error != 0, error};
}

// Wildcards are not expanded: the name is looked for as it stands.
Result find_first(FarPtr<const char> path, uint16_t attributes) {
  const host::DosPath target = host::dos_path(path);
  if (target.error != 0) return {true, target.error};
  const host::Lookup found = machine().file_system->find(target.path);
  // A search of a directory that holds no such name finds no more files.
  if (found.error == ERROR_FILE_NOT_FOUND) return {true, ERROR_NO_MORE_FILES};
  if (found.error != 0) return {true, found.error};
  if (dos_attributes(found.info) & ATTR_SEARCH_SPECIFIC & ~attributes) {
    return {true, ERROR_NO_MORE_FILES};
  }
  fill_dta(machine().dta, found.info);
  return {false, 0};
}

}  // namespace dos
