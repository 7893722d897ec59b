#include "dos/host/host_file_system.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "dos/host/host_paths.h"

namespace dos::host {

namespace {

constexpr uint8_t ACCESS_READ = 0;
constexpr uint8_t ACCESS_WRITE = 1;
constexpr uint16_t HOST_DRIVE = 2;  // files live on drive C:
constexpr mode_t NEW_FILE_MODE = 0666;
constexpr mode_t READ_ONLY_FILE_MODE = 0444;

// A file without write permission is a DOS read-only file, whoever runs the
// program (root included).
bool is_read_only(const struct stat& info) { return (info.st_mode & S_IWUSR) == 0; }

std::string last_component(const std::string& host_path) {
  return host_path.substr(host_path.find_last_of('/') + 1);
}

// The errors of a write that found no more room: the disk, the user's quota
// or the largest file size.
bool disk_is_full(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

class HostFileSystem : public FileSystem {
 public:
  Lookup find(const std::string& path) override {
    const HostPath found = host_path(path, folders_);
    if (found.absent) return {ERROR_FILE_NOT_FOUND, {}};
    const std::string& target = found.path;
    struct stat info;
    if (stat(target.c_str(), &info) != 0) return {dos_error(errno, target), {}};
    const auto size = static_cast<uint32_t>(std::min<off_t>(info.st_size, UINT32_MAX));
    return {0, {last_component(target), S_ISDIR(info.st_mode), is_read_only(info), size,
                dos_stamp(info.st_mtime)}};
  }

  // A file is written through a symbolic link never: the link counts as a
  // file that may not be written.
  Opened open(const std::string& path, uint8_t access_mode) override {
    const HostPath target = host_path(path, folders_);
    if (access_mode != ACCESS_READ) {
      const uint16_t refused = link_refusal(target);
      if (refused != 0) return {refused, -1};
    }
    const int flags = access_mode == ACCESS_READ    ? O_RDONLY
                      : access_mode == ACCESS_WRITE ? O_WRONLY | O_NOFOLLOW
                                                    : O_RDWR | O_NOFOLLOW;
    return open_host(target.path, flags, 0);
  }

  // Nor is one made through a link, whether it leads anywhere or not.
  Opened create(const std::string& path, bool read_only) override {
    const HostPath target = host_path(path, folders_);
    const uint16_t refused = link_refusal(target);
    if (refused != 0) return {refused, -1};
    const Opened created = open_host(target.path, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW,
                                     read_only ? READ_ONLY_FILE_MODE : NEW_FILE_MODE);
    if (created.error == 0 && target.absent) folders_.created(target.directory, target.name);
    return created;
  }

  uint16_t make_directory(const std::string& path) override {
    const HostPath target = host_path(path, folders_);
    const uint16_t refused = link_refusal(target);
    if (refused != 0) return refused;
    if (mkdir(target.path.c_str(), 0777) != 0) return dos_error(errno, target.path);
    if (target.absent) folders_.created(target.directory, target.name);
    return 0;
  }

  uint16_t remove(const std::string& path) override {
    const HostPath target = host_path(path, folders_);
    if (unlink(target.path.c_str()) != 0) return dos_error(errno, target.path);
    folders_.removed(target.directory, target.name);
    return 0;
  }

  // Reads until `count` bytes or the end; a terminal gives what it has.
  Transfer read(int file, uint8_t* buffer, uint16_t count) override {
    uint16_t total = 0;
    while (total < count) {
      const ssize_t got = ::read(file, buffer + total, count - total);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return total > 0 ? Transfer{0, total} : Transfer{dos_error(errno, {}), 0};
      if (got == 0) break;
      total = static_cast<uint16_t>(total + got);
      if (total < count && isatty(file)) break;
    }
    return {0, total};
  }

  Transfer write(int file, const uint8_t* buffer, uint16_t count) override {
    uint16_t total = 0;
    while (total < count) {
      const ssize_t written = ::write(file, buffer + total, count - total);
      if (written < 0 && errno == EINTR) continue;
      if (written < 0 && !disk_is_full(errno) && total == 0) return {dos_error(errno, {}), 0};
      if (written <= 0) break;
      total = static_cast<uint16_t>(total + written);
    }
    return {0, total};
  }

  // A file written to its end, as most are, keeps its size without the
  // cost of a truncation.
  uint16_t truncate(int file) override {
    const off_t position = lseek(file, 0, SEEK_CUR);
    struct stat info;
    if (position < 0 || (fstat(file, &info) == 0 && info.st_size == position)) return 0;
    if (ftruncate(file, position) != 0) return dos_error(errno, {});
    return 0;
  }

  Position seek(int file, int64_t distance, SeekMethod method) override {
    const int whence = method == SEEK_FROM_START ? SEEK_SET : method == SEEK_FROM_CURRENT ? SEEK_CUR : SEEK_END;
    const off_t position = lseek(file, static_cast<off_t>(distance), whence);
    if (position >= 0) return {0, static_cast<uint32_t>(position)};
    // A device has no position: DOS reports 0.
    if (errno == ESPIPE) return {0, 0};
    return {dos_error(errno, {}), 0};
  }

  uint16_t set_stamp(int file, DosStamp stamp) override {
    const timespec when = {host_time(stamp), 0};
    const timespec times[2] = {when, when};
    return futimens(file, times) == 0 ? 0 : dos_error(errno, {});
  }

  Result device_information(int file) override {
    constexpr uint16_t CONSOLE = DEVICE_IS_DEVICE | DEVICE_CONSOLE_INPUT | DEVICE_CONSOLE_OUTPUT;
    if (isatty(file)) return {false, CONSOLE};
    struct stat info;
    struct stat null_device;
    if (fstat(file, &info) != 0) return {true, dos_error(errno, {})};
    if (!S_ISCHR(info.st_mode)) return {false, HOST_DRIVE};
    const bool is_null = stat("/dev/null", &null_device) == 0 && null_device.st_rdev == info.st_rdev;
    return {false, static_cast<uint16_t>(is_null ? DEVICE_IS_DEVICE | DEVICE_NUL : DEVICE_IS_DEVICE)};
  }

  void close(int file) override { ::close(file); }

 private:
  // A link on the way to a folder is no folder to DOS; one in the place of
  // the file is a file that may not be written.
  static uint16_t link_refusal(const HostPath& target) {
    if (target.through_link) return ERROR_PATH_NOT_FOUND;
    return target.last_is_link ? ERROR_ACCESS_DENIED : 0;
  }

  static Opened open_host(const std::string& target, int flags, mode_t mode) {
    const int fd = ::open(target.c_str(), flags | O_CLOEXEC, mode);
    // A link put in the place of the file since it was looked up.
    if (fd < 0 && errno == ELOOP && (flags & O_NOFOLLOW) != 0) return {ERROR_ACCESS_DENIED, -1};
    if (fd < 0) return {dos_error(errno, target), -1};
    return {0, fd};
  }

  DirectoryCache folders_;
};

}  // namespace

std::shared_ptr<FileSystem> make_host_file_system() { return std::make_shared<HostFileSystem>(); }

FileSystem& standard_streams() {
  static HostFileSystem streams;
  return streams;
}

}  // namespace dos::host
