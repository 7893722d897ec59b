#include "posix/folder_walk.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace posix {

namespace {

constexpr int FOLDER_FLAGS = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// openat2 refusing a link anywhere on the way; ENOSYS where the kernel has
// no such call.
int open_by_openat2(int base, const char* path) {
#ifdef SYS_openat2
  open_how how{};
  how.flags = FOLDER_FLAGS;
  how.resolve = RESOLVE_NO_SYMLINKS;
  return static_cast<int>(syscall(SYS_openat2, base, path, &how, sizeof how));
#else
  (void)base;
  (void)path;
  errno = ENOSYS;
  return -1;
#endif
}

// Takes the next folder of a walk: `at` is closed unless it is the base.
int step(int at, int base, const char* component) {
  const int next = openat(at, component, FOLDER_FLAGS);
  const int saved = errno;
  if (at != base) close(at);
  errno = saved;
  return next;
}

int walk_by_openat(int base, const std::string& folder) {
  size_t start = 0;
  int at = base;
  if (!folder.empty() && folder[0] == '/') {
    at = open("/", FOLDER_FLAGS);
    if (at < 0) return -1;
    start = 1;
  }
  while (start < folder.size()) {
    size_t end = folder.find('/', start);
    if (end == std::string::npos) end = folder.size();
    if (end > start) {
      at = step(at, base, folder.substr(start, end - start).c_str());
      if (at < 0) return -1;
    }
    start = end + 1;
  }
  return at == base ? openat(base, ".", FOLDER_FLAGS) : at;
}

}  // namespace

int open_folder_without_links(int base, const std::string& folder) {
  const char* path = folder.empty() ? "." : folder.c_str();
  // Whether the kernel has openat2, learnt at the first call.
  static std::atomic<bool> no_openat2{false};
  if (!no_openat2.load(std::memory_order_relaxed)) {
    const int fd = open_by_openat2(base, path);
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return fd;
    no_openat2.store(true, std::memory_order_relaxed);
  }
  return walk_by_openat(base, folder);
}

int make_folders_without_links(int base, const std::vector<std::string>& components, mode_t mode) {
  int at = base;
  for (const std::string& component : components) {
    if (mkdirat(at, component.c_str(), mode) != 0 && errno != EEXIST) {
      const int saved = errno;
      if (at != base) close(at);
      errno = saved;
      return -1;
    }
    at = step(at, base, component.c_str());
    if (at < 0) return -1;
  }
  return at == base ? openat(base, ".", FOLDER_FLAGS) : at;
}

int create_fresh_file(int folder, mode_t mode, std::string& name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = ".meldor-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    const int fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

int rename_without_replacing(int from_folder, const std::string& from, int to_folder, const std::string& to) {
  if (renameat2(from_folder, from.c_str(), to_folder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the flag: a hard link under the new name, which
  // fails when it exists, and the old name removed.
  if (linkat(from_folder, from.c_str(), to_folder, to.c_str(), 0) != 0) return -1;
  return unlinkat(from_folder, from.c_str(), 0);
}

}  // namespace posix
