#include "pack/platform/host_system.h"

#include "pack/platform/error_texts.h"
#include "posix/folder_walk.h"

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace pack {

namespace {

// The temporaries an interrupt removes: names the signal handler may read
// at any moment, so each slot is taken and given back atomically, and the
// handler calls only unlink. More at once than the slots hold stay unguarded.
constexpr size_t TEMPORARY_SLOTS = 256;
std::atomic<char*> temporaries[TEMPORARY_SLOTS];

void remember_temporary(const std::string& name) {
  char* copy = strdup(name.c_str());
  if (copy == nullptr) return;
  for (std::atomic<char*>& slot : temporaries) {
    char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, copy)) return;
  }
  free(copy);
}

extern "C" void remove_temporaries_and_end(int signal_number) {
  for (std::atomic<char*>& slot : temporaries) {
    if (const char* name = slot.load()) unlink(name);
  }
  // Ended by the signal as it would have been without the handler, so the
  // shell sees the same status.
  ::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

}  // namespace

std::vector<std::string> start_process(int argc, char** argv) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action {};
    action.sa_handler = remove_temporaries_and_end;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
  }
  // A write to a pipe whose reader has gone (`create ... | head -1`) fails
  // with EPIPE, which the command reports and cleans up after, instead of
  // ending the process with a temporary left behind.
  ::signal(SIGPIPE, SIG_IGN);
  return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

std::filesystem::path host_path(const std::string& text) { return text; }

std::string path_text(const std::filesystem::path& path) { return path.string(); }

std::string expand_path_argument(const std::string& argument, std::vector<std::string>& paths) {
  paths.push_back(argument);
  return {};
}

std::string error_text(const std::error_code& error) {
  if (error.category() == std::generic_category() || error.category() == std::system_category()) {
    return errno_text(error.value());
  }
  return error.message();
}

bool stderr_is_terminal() { return isatty(STDERR_FILENO) == 1; }

bool file_modified_seconds(const std::filesystem::path& file, int64_t& seconds) {
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) return false;
  seconds = static_cast<int64_t>(info.st_mtim.tv_sec) + (info.st_mtim.tv_nsec > 0 ? 1 : 0);
  return true;
}

std::filesystem::path own_program_folder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

namespace {

FileIdentity identity_of(const struct stat& info) {
  return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

}  // namespace

std::optional<FileIdentity> file_identity(const std::filesystem::path& file) {
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) return std::nullopt;
  return identity_of(info);
}

std::optional<FileIdentity> stream_identity(std::FILE* stream) {
  struct stat info {};
  if (fstat(fileno(stream), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return identity_of(info);
}

bool list_folder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries, std::error_code& error) {
  namespace fs = std::filesystem;
  // A name whose kind cannot be told (a link to nothing) counts as a file,
  // which then fails to open under its own name.
  std::error_code unknown;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back({it->path(), it->is_directory(unknown), it->is_symlink(unknown)});
  }
  return !error;
}

std::FILE* create_file_beside(const std::filesystem::path& file, bool executable, std::filesystem::path& made,
                              std::string& error) {
  // A random suffix, tried afresh while the name is taken; the file is
  // created exclusively, so an existing file or link there is never opened
  // or followed.
  std::string name = file.string() + ".XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    error = "cannot create " + file.string() + ": " + creation_errno_text(errno);
    return nullptr;
  }
  made = name;
  remember_temporary(name);
  // mkstemp makes the file readable by its owner only; a kit gets the
  // permissions of any new file.
  const mode_t mask = umask(0);
  umask(mask);
  const mode_t mode = (executable ? 0777 : 0666) & ~mask;
  std::FILE* out = fchmod(fd, mode) == 0 ? fdopen(fd, "wb") : nullptr;
  if (out == nullptr) {
    error = "cannot write " + name + ": " + errno_text(errno);
    close(fd);
    unlink(name.c_str());
    forget_temporary(made);
  }
  return out;
}

bool replace_with_file(const std::filesystem::path& temporary, const std::filesystem::path& file, std::string& error) {
  const bool renamed = std::rename(temporary.c_str(), file.c_str()) == 0;
  if (!renamed) error = "cannot write " + file.string() + ": " + errno_text(errno);
  forget_temporary(temporary);
  return renamed;
}

void forget_temporary(const std::filesystem::path& temporary) {
  for (std::atomic<char*>& slot : temporaries) {
    char* name = slot.load();
    if (name != nullptr && temporary == name && slot.compare_exchange_strong(name, nullptr)) {
      free(name);
      return;
    }
  }
}

std::FILE* open_host_file(const std::filesystem::path& file, const char* mode) {
  return std::fopen(file.c_str(), mode);
}

void return_freed_memory_at_once() { mallopt(M_MMAP_THRESHOLD, 1 << 20); }

uint64_t address_space_left() {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return NO_ADDRESS_SPACE_LIMIT;
  // The first figure of statm: the pages mapped now.
  uint64_t pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%" SCNu64, &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const uint64_t mapped = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  return limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0;
}

uint64_t worker_thread_reserve() {
  // A thread's stack is as large as the stack limit (8 MB where it is
  // unlimited); the C library reserves a heap of 64 MB (on 64-bit hosts)
  // for each thread that allocates.
  constexpr uint64_t UNLIMITED_STACK = 8u << 20;
  constexpr uint64_t THREAD_HEAP = sizeof(void*) >= 8 ? 64u << 20 : 1u << 20;
  struct rlimit stack {};
  const bool limited = getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY;
  return (limited ? static_cast<uint64_t>(stack.rlim_cur) : UNLIMITED_STACK) + THREAD_HEAP;
}

namespace {

// The data into `name` in `at`, dated. A new name gets the file at once,
// made where no file was (never through a link); an existing file is
// replaced by a fresh one renamed over it once written. Either way, what was
// made is removed when the writing fails or the process is stopped.
std::string write_into(int at, const std::string& name, std::span<const uint8_t> bytes, int64_t modified_seconds,
                       const std::string& shown) {
  struct stat info;
  const bool exists = fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    return shown + " exists and is not a regular file (a link, a folder, a device or a FIFO); not replaced";
  }
  std::string made;
  int fd = -1;
  if (!exists) {
    fd = openat(at, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) made = name;
  }
  // A name that exists, or came to exist since it was looked at.
  if (fd < 0 && (exists || errno == EEXIST)) fd = posix::create_fresh_file(at, 0666, made);
  if (fd < 0) return "cannot write " + shown + ": " + errno_text(errno);
  const std::filesystem::path guarded = std::filesystem::path(shown).parent_path() / made;
  remember_temporary(guarded.string());
  std::string error;
  for (size_t done = 0; done < bytes.size() && error.empty();) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) error = "cannot write " + shown + ": " + errno_text(written < 0 ? errno : ENOSPC);
    if (written > 0) done += static_cast<size_t>(written);
  }
  const timespec when[2] = {{static_cast<time_t>(modified_seconds), 0}, {static_cast<time_t>(modified_seconds), 0}};
  if (error.empty() && futimens(fd, when) != 0) error = "cannot set the date of " + shown + ": " + errno_text(errno);
  if (close(fd) != 0 && error.empty()) error = "cannot write " + shown + ": " + errno_text(errno);
  if (error.empty() && made != name && renameat(at, made.c_str(), at, name.c_str()) != 0) {
    error = "cannot write " + shown + ": " + errno_text(errno);
  }
  if (!error.empty()) unlinkat(at, made.c_str(), 0);
  forget_temporary(guarded);
  return error;
}

std::string folder_error(const std::filesystem::path& folder) {
  return "cannot open the folder " + folder.string() + ": " + errno_text(errno);
}

// Why `folder` cannot be made, before anything is: a file or a name the
// system refuses on the way, a name too long for the file system, or a last
// existing folder in which no folder can be made. (A path too long as a
// whole the system refuses before it makes anything.) Below the first
// missing folder nothing can be looked at, so ".." there goes back up by its
// name, as it will once the folder is made.
std::string unmakeable_folder_problem(const std::filesystem::path& folder) {
  std::filesystem::path at;  // the deepest folder on the way that exists
  std::vector<std::string> missing;
  for (const std::filesystem::path& part : folder) {
    const std::string& name = part.native();
    if (name.empty() || name == ".") continue;
    if (!missing.empty()) {
      if (name == "..") {
        missing.pop_back();
      } else {
        missing.push_back(name);
      }
      continue;
    }
    const std::filesystem::path next = at / part;
    struct stat info {};
    if (stat(next.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return next.string() + " is not a folder";
      at = next;
      continue;
    }
    if (errno != ENOENT) return "cannot look at " + next.string() + ": " + errno_text(errno);
    missing.push_back(name);
  }
  if (missing.empty()) return {};
  const std::filesystem::path parent = at.empty() ? "." : at;
  if (access(parent.c_str(), W_OK | X_OK) != 0) {
    return "no folder can be made in " + parent.string() + ": " + errno_text(errno);
  }
  const long longest_name = pathconf(parent.c_str(), _PC_NAME_MAX);
  for (const std::string& name : missing) {
    if (longest_name > 0 && name.size() > static_cast<size_t>(longest_name)) {
      return "a name of " + std::to_string(name.size()) + " bytes, longer than the " + std::to_string(longest_name) +
             " a name may have there";
    }
  }
  return {};
}

}  // namespace

std::string make_folder(const std::filesystem::path& folder) {
  if (const std::string problem = unmakeable_folder_problem(folder); !problem.empty()) {
    return "cannot open the folder " + folder.string() + ": " + problem;
  }
  std::error_code made;
  std::filesystem::create_directories(folder, made);  // a failure shows in the open below
  const int opened = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) return folder_error(folder);
  close(opened);
  return {};
}

std::string write_file_below(const std::filesystem::path& folder, const std::vector<std::string>& components,
                             std::span<const uint8_t> bytes, int64_t modified_seconds) {
  std::filesystem::path shown = folder;
  for (const std::string& component : components) shown /= component;
  const int base = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (base < 0) return folder_error(folder);
  const std::vector<std::string> folders(components.begin(), components.end() - 1);
  // A file at the top is written from the folder's own descriptor.
  const int at = folders.empty() ? base : posix::make_folders_without_links(base, folders, 0777);
  const int walk_error = errno;
  if (at != base) close(base);
  if (at < 0) {
    const bool in_the_way = walk_error == ELOOP || walk_error == ENOTDIR || walk_error == EEXIST;
    return "cannot make the folders of " + shown.string() + ": " +
           (in_the_way ? std::string("a symbolic link or a file is in the way") : errno_text(walk_error));
  }
  std::string error = write_into(at, components.back(), bytes, modified_seconds, shown.string());
  close(at);
  return error;
}

bool file_exists_below(const std::filesystem::path& folder, const std::vector<std::string>& components) {
  std::filesystem::path path = folder;
  for (const std::string& component : components) path /= component;
  std::error_code error;
  return std::filesystem::exists(path, error);
}

bool is_host_device_name(const std::string&) { return false; }

}  // namespace pack
