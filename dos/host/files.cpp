// File handle services: create, open, close, read, write, seek, device
// information and the date and time of an open file.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "dos/host/console.h"
#include "dos/host/dos_time.h"
#include "dos/host/file_attributes.h"
#include "dos/host/host_paths.h"
#include "dos/host/machine.h"

namespace dos {

namespace {

using host::machine;
using host::OpenFile;

constexpr uint8_t ACCESS_READ = 0;
constexpr uint8_t ACCESS_WRITE = 1;
constexpr uint8_t ACCESS_READ_WRITE = 2;
constexpr uint8_t ACCESS_MODE_BITS = 0x07;  // the sharing bits above are not emulated
constexpr uint16_t HOST_DRIVE = 2;           // files live on drive C:
constexpr mode_t NEW_FILE_MODE = 0666;
constexpr mode_t READ_ONLY_FILE_MODE = 0444;

Result failure(uint16_t error) { return {true, error}; }
Result success(uint16_t value) { return {false, value}; }

// Opens `host_path` and gives it the lowest free handle.
Result open_handle(const std::string& host_path, int flags, mode_t mode, uint8_t access) {
  const std::optional<uint16_t> handle = machine().handles.free_handle();
  if (!handle) return failure(ERROR_TOO_MANY_OPEN_FILES);
  const int fd = open(host_path.c_str(), flags | O_CLOEXEC, mode);
  if (fd < 0) return failure(host::dos_error(errno, host_path));
  machine().handles.put(*handle, OpenFile{fd, access, false});
  return success(*handle);
}

// Directories and, for writing, read-only files cannot be opened.
uint16_t open_refusal(const std::string& host_path, bool for_writing) {
  struct stat info;
  if (stat(host_path.c_str(), &info) != 0) return 0;
  if (S_ISDIR(info.st_mode)) return ERROR_ACCESS_DENIED;
  return for_writing && host::is_read_only(info) ? ERROR_ACCESS_DENIED : 0;
}

// Reads until `count` bytes or the end; a terminal gives what it has.
ssize_t read_fully(int fd, uint8_t* buffer, uint16_t count) {
  uint16_t total = 0;
  while (total < count) {
    const ssize_t got = read(fd, buffer + total, count - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return total > 0 ? total : -1;
    if (got == 0) break;
    total = static_cast<uint16_t>(total + got);
    if (total < count && isatty(fd)) break;
  }
  return total;
}

// The errors of a write that found no more room: the disk, the user's quota
// or the largest file size.
bool disk_is_full(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// Writes what the disk takes; a full disk ends the write without an error.
ssize_t write_to_disk(int fd, const uint8_t* buffer, uint16_t count) {
  std::optional<uint64_t>& disk_free = machine().disk_free_bytes;
  const uint16_t allowed =
      disk_free ? static_cast<uint16_t>(std::min<uint64_t>(count, *disk_free)) : count;
  uint16_t total = 0;
  while (total < allowed) {
    const ssize_t written = write(fd, buffer + total, allowed - total);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && !disk_is_full(errno) && total == 0) return -1;
    if (written <= 0) break;
    total = static_cast<uint16_t>(total + written);
  }
  if (disk_free) *disk_free -= total;
  return total;
}

// A write of 0 bytes sets the file's size to the current position.
Result truncate_at_position(int fd) {
  const off_t position = lseek(fd, 0, SEEK_CUR);
  if (position >= 0 && ftruncate(fd, position) != 0) return failure(host::dos_error(errno, {}));
  return success(0);
}

}  // namespace

Result create_file(const char DOS_FAR* path, uint16_t attribute) {
  const host::HostPath target = host::host_path(path);
  if (target.error != 0) return failure(target.error);
  const uint16_t refused = open_refusal(target.path, true);
  if (refused != 0) return failure(refused);
  const mode_t mode = (attribute & ATTR_READ_ONLY) ? READ_ONLY_FILE_MODE : NEW_FILE_MODE;
  return open_handle(target.path, O_RDWR | O_CREAT | O_TRUNC, mode, ACCESS_READ_WRITE);
}

Result open_file(const char DOS_FAR* path, uint8_t access_mode) {
  const uint8_t access = access_mode & ACCESS_MODE_BITS;
  if (access > ACCESS_READ_WRITE) return failure(ERROR_INVALID_ACCESS);
  const host::HostPath target = host::host_path(path);
  if (target.error != 0) return failure(target.error);
  const uint16_t refused = open_refusal(target.path, access != ACCESS_READ);
  if (refused != 0) return failure(refused);
  const int flags = access == ACCESS_READ ? O_RDONLY : access == ACCESS_WRITE ? O_WRONLY : O_RDWR;
  return open_handle(target.path, flags, 0, access);
}

Result close_file(uint16_t handle) {
  if (machine().handles.find(handle) == nullptr) return failure(ERROR_INVALID_HANDLE);
  machine().handles.remove(handle);
  return success(0);
}

Result read_file(uint16_t handle, uint8_t DOS_FAR* buffer, uint16_t count) {
  const OpenFile* file = machine().handles.find(handle);
  if (file == nullptr) return failure(ERROR_INVALID_HANDLE);
  if (file->access_mode == ACCESS_WRITE) return failure(ERROR_ACCESS_DENIED);
  machine().arena.check_range(buffer, count);
  host::Console& console = machine().console;
  if (file->standard && console.captured) {
    const size_t left = console.keys.size() - console.next_key;
    const auto got = static_cast<uint16_t>(std::min<size_t>(count, left));
    std::copy_n(console.keys.begin() + static_cast<ptrdiff_t>(console.next_key), got, buffer);
    console.next_key += got;
    return success(got);
  }
  const ssize_t got = read_fully(file->fd, buffer, count);
  if (got < 0) return failure(host::dos_error(errno, {}));
  return success(static_cast<uint16_t>(got));
}

Result write_file(uint16_t handle, const uint8_t DOS_FAR* buffer, uint16_t count) {
  const OpenFile* file = machine().handles.find(handle);
  if (file == nullptr) return failure(ERROR_INVALID_HANDLE);
  if (file->access_mode == ACCESS_READ) return failure(ERROR_ACCESS_DENIED);
  machine().arena.check_range(buffer, count);
  if (file->standard) {
    host::write_standard(file->fd, buffer, count);
    return success(count);
  }
  if (count == 0) return truncate_at_position(file->fd);
  const ssize_t written = write_to_disk(file->fd, buffer, count);
  if (written < 0) return failure(host::dos_error(errno, {}));
  return success(static_cast<uint16_t>(written));
}

SeekResult seek(uint16_t handle, uint32_t offset, SeekMethod method) {
  const OpenFile* file = machine().handles.find(handle);
  if (file == nullptr) return {true, ERROR_INVALID_HANDLE, 0};
  if (method > SEEK_FROM_END) return {true, ERROR_INVALID_FUNCTION, 0};
  const bool from_start = method == SEEK_FROM_START;
  const off_t distance = from_start ? static_cast<off_t>(offset)
                                    : static_cast<off_t>(static_cast<int32_t>(offset));
  const int whence = from_start ? SEEK_SET : method == SEEK_FROM_CURRENT ? SEEK_CUR : SEEK_END;
  const off_t position = lseek(file->fd, distance, whence);
  if (position < 0) {
    // A device has no position: DOS reports 0.
    if (errno == ESPIPE) return {false, 0, 0};
    return {true, host::dos_error(errno, {}), 0};
  }
  return {false, 0, static_cast<uint32_t>(position)};
}

Result get_device_information(uint16_t handle) {
  const OpenFile* file = machine().handles.find(handle);
  if (file == nullptr) return failure(ERROR_INVALID_HANDLE);
  constexpr uint16_t CONSOLE = DEVICE_IS_DEVICE | DEVICE_CONSOLE_INPUT | DEVICE_CONSOLE_OUTPUT;
  if ((file->standard && machine().console.captured) || isatty(file->fd)) return success(CONSOLE);
  struct stat info;
  struct stat null_device;
  if (fstat(file->fd, &info) != 0) return failure(host::dos_error(errno, {}));
  if (!S_ISCHR(info.st_mode)) return success(HOST_DRIVE);
  const bool is_null = stat("/dev/null", &null_device) == 0 && null_device.st_rdev == info.st_rdev;
  return success(is_null ? DEVICE_IS_DEVICE | DEVICE_NUL : DEVICE_IS_DEVICE);
}

Result set_file_date_time(uint16_t handle, uint16_t date, uint16_t time) {
  const OpenFile* file = machine().handles.find(handle);
  if (file == nullptr) return failure(ERROR_INVALID_HANDLE);
  const timespec stamp = {host::host_time({date, time}), 0};
  const timespec times[2] = {stamp, stamp};
  if (futimens(file->fd, times) != 0) return failure(host::dos_error(errno, {}));
  return success(0);
}

}  // namespace dos
