#include "dos/host/host_paths.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include "dos/services.h"

namespace dos::host {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

bool same_name_ignoring_case(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != 0; ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  }
  return i == a.size() && b[i] == 0;
}

bool exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The name under which `name` exists in `directory` (empty, or ending in a
// slash), or `name` itself.
std::string existing_spelling(const std::string& directory, const std::string& name) {
  if (name == "." || name == ".." || exists(directory + name)) return name;
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) return name;
  std::string found = name;
  while (const dirent* entry = readdir(listing)) {
    if (same_name_ignoring_case(name, entry->d_name)) {
      found = entry->d_name;
      break;
    }
  }
  closedir(listing);
  return found;
}

std::string parent_directory(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string host_path(const char* dos_path) {
  const std::string text(dos_path);
  if (!text.empty() && text[0] == '/') return text;

  // `path` is always empty or ends in a slash where the next component goes.
  std::string path = !text.empty() && is_separator(text[0]) ? "/" : "";
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && !is_separator(text[end])) ++end;
    if (end > start) {
      if (!path.empty() && path.back() != '/') path += '/';
      path += existing_spelling(path, text.substr(start, end - start));
    }
    start = end + 1;
  }
  return path;
}

uint16_t dos_error(int error_number, const std::string& path) {
  switch (error_number) {
    case ENOENT: {
      struct stat info;
      const bool parent_is_directory =
          stat(parent_directory(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
      return parent_is_directory ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
    case ETXTBSY:
      return ERROR_ACCESS_DENIED;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EROFS:
      return ERROR_WRITE_PROTECT;
    case ENOMEM:
      return ERROR_INSUFFICIENT_MEMORY;
    default:
      return ERROR_GENERAL_FAILURE;
  }
}

}  // namespace dos::host
