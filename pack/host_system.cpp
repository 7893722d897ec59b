#include "pack/host_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace pack {

bool stderr_is_terminal() { return isatty(STDERR_FILENO) == 1; }

CivilTime local_civil_time(int64_t unix_seconds) {
  const time_t t = static_cast<time_t>(unix_seconds);
  struct tm local {};
  localtime_r(&t, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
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

}  // namespace pack
