#include "dos/host/host_paths.h"

#include <errno.h>
#include <sys/stat.h>

#include "dos/services.h"

namespace dos::host {

namespace {

std::string parent_directory(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

HostPath host_path(const std::string& dos_path, DirectoryCache& folders) {
  HostPath target{{}, {}, {}, false, false, false, false, {}};
  if (!dos_path.empty() && dos_path[0] == '/') {
    const size_t slash = dos_path.find_last_of('/');
    target.path = dos_path;
    target.directory = dos_path.substr(0, slash + 1);
    target.name = dos_path.substr(slash + 1);
    return target;
  }
  size_t start = 0;
  if (!dos_path.empty() && dos_path[0] == '\\') {
    target.directory.push_back('/');
    start = 1;
  }
  // The status of the folder the next component is looked up in, when the
  // walk has just taken it.
  bool folder_known = false;
  while (start < dos_path.size()) {
    size_t end = dos_path.find('\\', start);
    if (end == std::string::npos) end = dos_path.size();
    const std::string component = dos_path.substr(start, end - start);
    start = end + 1;
    if (component == ".") continue;
    if (component == "..") {
      target.directory += "../";
      folder_known = false;
      continue;
    }
    if (!target.name.empty()) {
      target.directory.append(target.name).push_back('/');
      target.through_link = target.through_link || target.last_is_link;
    }
    const HostEntry found = folders.find(target.directory, component, folder_known ? &target.status : nullptr);
    target.name = found.name.empty() ? component : found.name;
    target.last_is_link = found.is_link;
    target.absent = found.absent;
    target.has_status = found.has_status;
    target.status = found.status;
    folder_known = found.has_status && !found.is_link && S_ISDIR(found.status.st_mode);
  }
  target.path = target.directory.empty() && target.name.empty() ? std::string(".") : target.directory + target.name;
  return target;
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
