#include "dos/host/host_file_system.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "dos/dos_time.h"
#include "dos/host/host_descriptors.h"
#include "dos/host/host_paths.h"
#include "posix/folder_walk.h"

namespace dos::host {

namespace {

constexpr uint16_t HOST_DRIVE = 2;  // files live on drive C:
constexpr mode_t NEW_FILE_MODE = 0666;
constexpr mode_t READ_ONLY_FILE_MODE = 0444;

// A file without write permission is a DOS read-only file, whoever runs the
// program (root included).
bool is_read_only(const struct stat& info) { return (info.st_mode & S_IWUSR) == 0; }

std::string last_component(const std::string& host_path) {
  return host_path.substr(host_path.find_last_of('/') + 1);
}

class HostFileSystem : public FileSystem {
 public:
  Lookup find(const std::string& path) override {
    last_found_ = looked_up(path);
    Resolved& found = *last_found_;
    const HostPath& target = found.target;
    if (target.absent) return {ERROR_FILE_NOT_FOUND, {}};
    struct stat info = target.status;
    if ((!target.has_status || target.last_is_link) && stat(target.path.c_str(), &info) != 0) {
      return {dos_error(errno, target.path), {}};
    }
    found.regular = S_ISREG(info.st_mode);
    const auto size = static_cast<uint32_t>(std::min<off_t>(info.st_size, UINT32_MAX));
    // What is neither file nor folder (a FIFO, a socket, a device node),
    // and a link in the file's place, is a file DOS may not write.
    const bool writable_kind = (S_ISREG(info.st_mode) && !target.last_is_link) || S_ISDIR(info.st_mode);
    return {0, {last_component(target.path), S_ISDIR(info.st_mode), is_read_only(info) || !writable_kind, false, size,
                dos_stamp(local_civil_time(info.st_mtime))}};
  }

  // A file is written through a symbolic link never: the link counts as a
  // file that may not be written. Nor is anything but a regular file
  // (a FIFO, device or socket) opened for writing.
  Opened open(const std::string& path, uint8_t access_mode) override {
    const Resolved found = resolve(path);
    if (access_mode == ACCESS_READ) return open_host(found.target.path, O_RDONLY, found.regular);
    const uint16_t refused = link_refusal(found.target);
    if (refused != 0) return {refused, -1};
    const Folder folder = open_folder(found.target);
    if (folder.fd < 0) return {folder.error, -1};
    const int flags = (access_mode == ACCESS_WRITE ? O_WRONLY : O_RDWR) | O_NONBLOCK;
    if (const uint16_t kind = not_regular(folder.fd, found.target.name); kind != 0) return {kind, -1};
    return opened_regular(openat(folder.fd, found.target.name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC),
                          found.target.path);
  }

  // Nor is one made through a link, whether it leads anywhere or not. An
  // existing file is never emptied in place: the name gets a new file, so
  // that other names of the old one (hard links) keep its bytes.
  Opened create(const std::string& path, bool read_only, bool only_new) override {
    const Resolved found = resolve(path);
    const HostPath& target = found.target;
    const uint16_t refused = link_refusal(target);
    if (refused != 0) return {refused, -1};
    const Folder folder = open_folder(target);
    if (folder.fd < 0) return {folder.error, -1};
    const mode_t mode = read_only ? READ_ONLY_FILE_MODE : NEW_FILE_MODE;
    const int fd = openat(folder.fd, target.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      if (target.absent) folders_.created(target.directory, target.name);
      return opened_regular(fd, target.path);
    }
    if (errno != EEXIST) return {dos_error(errno, target.path), -1};
    if (only_new) return {ERROR_FILE_EXISTS, -1};
    return replace(folder.fd, target, mode);
  }

  uint16_t make_directory(const std::string& path) override {
    last_found_.reset();
    const HostPath target = host_path(path, folders_);
    const uint16_t refused = link_refusal(target);
    if (refused != 0) return refused;
    const Folder folder = open_folder(target);
    if (folder.fd < 0) return folder.error;
    if (mkdirat(folder.fd, target.name.c_str(), 0777) != 0) return dos_error(errno, target.path);
    if (target.absent) folders_.created(target.directory, target.name);
    return 0;
  }

  uint16_t remove(const std::string& path) override {
    const HostPath target = resolve(path).target;
    const Folder folder = open_folder(target);
    if (folder.fd < 0) return folder.error;
    if (unlinkat(folder.fd, target.name.c_str(), 0) != 0) return dos_error(errno, target.path);
    folders_.removed(target.directory, target.name);
    return 0;
  }

  uint16_t rename(const std::string& from, const std::string& to) override {
    last_found_.reset();
    const HostPath source = host_path(from, folders_);
    const HostPath target = host_path(to, folders_);
    if (const uint16_t refused = link_refusal(target); refused != 0) return refused;
    const Folder source_folder = open_folder(source);
    if (source_folder.fd < 0) return source_folder.error;
    const Folder target_folder = open_folder(target);
    if (target_folder.fd < 0) return target_folder.error;
    if (posix::rename_without_replacing(source_folder.fd, source.name, target_folder.fd, target.name) != 0) {
      return dos_error(errno, target.path);
    }
    folders_.removed(source.directory, source.name);
    folders_.created(target.directory, target.name);
    return 0;
  }

  Transfer read(int file, uint8_t* buffer, uint16_t count) override { return descriptors_.read(file, buffer, count); }

  Transfer write(int file, const uint8_t* buffer, uint16_t count) override {
    return descriptors_.write(file, buffer, count);
  }

  uint16_t truncate(int file) override { return descriptors_.truncate(file); }

  Position seek(int file, int64_t distance, SeekMethod method) override {
    return descriptors_.seek(file, distance, method);
  }

  uint16_t set_stamp(int file, DosStamp stamp) override {
    const timespec when = {static_cast<time_t>(local_seconds(civil_time(stamp))), 0};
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

  void close(int file) override {
    descriptors_.closed(file);
    ::close(file);
  }

 private:
  struct Resolved {
    std::string dos_path;
    HostPath target;
    bool regular;  // the path names a regular file, directly or through a link
  };

  Resolved looked_up(const std::string& path) {
    HostPath target = host_path(path, folders_);
    const bool regular = target.has_status && S_ISREG(target.status.st_mode);
    return {path, std::move(target), regular};
  }

  // The path on the host. The open, create or remove that directly follows
  // find() of the same path takes what find() looked up: the DOS layer looks
  // a name up first in each call that opens, creates or removes it, so the
  // two belong to one DOS call. find() itself and every other use look again.
  Resolved resolve(const std::string& path) {
    std::optional<Resolved> found = std::move(last_found_);
    last_found_.reset();
    if (found && found->dos_path == path) return std::move(*found);
    return looked_up(path);
  }

  // A link on the way to a folder is no folder to DOS; one in the place of
  // the file is a file that may not be written.
  static uint16_t link_refusal(const HostPath& target) {
    if (target.through_link) return ERROR_PATH_NOT_FOUND;
    return target.last_is_link ? ERROR_ACCESS_DENIED : 0;
  }

  // A descriptor of the folder that holds a target, reached without links,
  // closed with the object.
  struct Folder {
    Folder(int descriptor, uint16_t dos_error) : fd(descriptor), error(dos_error) {}
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() {
      if (fd >= 0) ::close(fd);
    }
    int fd;
    uint16_t error;  // when fd is -1
  };

  // A path that names a folder by "." or the root has no name in it: such a
  // name is a folder, which no file call may take.
  static Folder open_folder(const HostPath& target) {
    if (target.name.empty()) return {-1, ERROR_ACCESS_DENIED};
    const int fd = posix::open_folder_without_links(AT_FDCWD, target.directory);
    // A link or a file on the way, or a folder gone, is no path to DOS.
    const uint16_t error = fd >= 0 ? 0 : errno == ENOENT ? uint16_t{ERROR_PATH_NOT_FOUND} : dos_error(errno, target.directory);
    return {fd, error};
  }

  // ERROR_ACCESS_DENIED when `name` in `folder` is there and no regular
  // file (a link is not followed), else 0.
  static uint16_t not_regular(int folder, const std::string& name) {
    struct stat info;
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return 0;
    return S_ISREG(info.st_mode) ? 0 : ERROR_ACCESS_DENIED;
  }

  // A new file takes the name of the existing one, which must be a regular
  // file; whatever stands there when the rename comes (a link or a FIFO put
  // there since) is replaced, not written through.
  Opened replace(int folder, const HostPath& target, mode_t mode) {
    if (const uint16_t kind = not_regular(folder, target.name); kind != 0) return {kind, -1};
    std::string fresh;
    const int fd = posix::create_fresh_file(folder, mode, fresh);
    if (fd < 0) return {dos_error(errno, target.path), -1};
    if (renameat(folder, fresh.c_str(), folder, target.name.c_str()) != 0) {
      const uint16_t error = dos_error(errno, target.path);
      unlinkat(folder, fresh.c_str(), 0);
      ::close(fd);
      return {error, -1};
    }
    return opened_regular(fd, target.path);
  }

  // A descriptor opened for writing, kept only when it is a regular file.
  Opened opened_regular(int fd, const std::string& target) {
    if (fd < 0 && errno == ELOOP) return {ERROR_ACCESS_DENIED, -1};  // a link put in the file's place
    if (fd < 0) return {dos_error(errno, target), -1};
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      return {ERROR_ACCESS_DENIED, -1};
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    descriptors_.opened(fd, true);
    return {0, fd};
  }

  Opened open_host(const std::string& target, int flags, bool regular) {
    const int fd = ::open(target.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return {dos_error(errno, target), -1};
    descriptors_.opened(fd, regular);
    return {0, fd};
  }

  DirectoryCache folders_;
  HostDescriptors descriptors_;
  std::optional<Resolved> last_found_;
};

}  // namespace

std::shared_ptr<FileSystem> make_host_file_system() { return std::make_shared<HostFileSystem>(); }

void ensure_standard_stream(int fd) {
  if (fcntl(fd, F_GETFD) != -1) return;
  const int null_fd = open("/dev/null", O_RDWR);
  if (null_fd != fd && null_fd != -1) {
    dup2(null_fd, fd);
    close(null_fd);
  }
}

FileSystem& standard_streams() {
  static HostFileSystem streams;
  return streams;
}

}  // namespace dos::host
