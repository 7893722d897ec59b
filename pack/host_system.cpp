#include "pack/host_system.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pack {

namespace {

CivilTime civil_of(const struct tm& time) {
  return {time.tm_year + 1900, time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec};
}

}  // namespace

bool stderr_is_terminal() { return isatty(STDERR_FILENO) == 1; }

CivilTime local_civil_time(int64_t unix_seconds) {
  const time_t t = static_cast<time_t>(unix_seconds);
  struct tm local {};
  localtime_r(&t, &local);
  return civil_of(local);
}

CivilTime utc_civil_time(int64_t unix_seconds) {
  const time_t t = static_cast<time_t>(unix_seconds);
  struct tm utc {};
  gmtime_r(&t, &utc);
  return civil_of(utc);
}

int64_t local_seconds(const CivilTime& civil) {
  struct tm local {};
  local.tm_year = civil.year - 1900;
  local.tm_mon = civil.month - 1;
  local.tm_mday = civil.day;
  local.tm_hour = civil.hour;
  local.tm_min = civil.minute;
  local.tm_sec = civil.second;
  local.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&local));
}

bool file_modified_seconds(const std::filesystem::path& file, int64_t& seconds) {
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) return false;
  seconds = static_cast<int64_t>(info.st_mtim.tv_sec) + (info.st_mtim.tv_nsec > 0 ? 1 : 0);
  return true;
}

bool set_file_modified_seconds(const std::filesystem::path& file, int64_t seconds) {
  struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
  return utimensat(AT_FDCWD, file.c_str(), times, 0) == 0;
}

std::filesystem::path own_program_folder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

std::FILE* create_file_beside(const std::filesystem::path& file, bool executable, std::filesystem::path& made,
                              std::string& error) {
  // A random suffix, tried afresh while the name is taken; the file is
  // created exclusively, so an existing file or link there is never opened
  // or followed.
  std::string name = file.string() + ".XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    error = "cannot write beside " + file.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  made = name;
  // mkstemp makes the file readable by its owner only; a kit gets the
  // permissions of any new file.
  const mode_t mask = umask(0);
  umask(mask);
  const mode_t mode = (executable ? 0777 : 0666) & ~mask;
  std::FILE* out = fchmod(fd, mode) == 0 ? fdopen(fd, "wb") : nullptr;
  if (out == nullptr) {
    error = "cannot write " + name + ": " + std::strerror(errno);
    close(fd);
    unlink(name.c_str());
  }
  return out;
}

void return_freed_memory_at_once() { mallopt(M_MMAP_THRESHOLD, 1 << 20); }

bool matches_glob(const std::string& pattern, const std::string& text, bool whole_path) {
  return fnmatch(pattern.c_str(), text.c_str(), FNM_CASEFOLD | (whole_path ? FNM_PATHNAME : 0)) == 0;
}

}  // namespace pack
