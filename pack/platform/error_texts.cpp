#include "pack/platform/error_texts.h"

#include <cerrno>
#include <cstring>

namespace pack {

std::string errno_text(int value) {
  switch (value) {
    case ENOENT: return "no such file or folder";
    case EACCES:
    case EPERM: return "permission denied";
    case ENOSPC: return "the disk is full";
    case EROFS: return "the disk is read-only";
    case EEXIST: return "it exists already";
    case ENOTDIR: return "a file stands where a folder should be";
    case EISDIR: return "it is a folder";
    case EINVAL: return "the name is not valid here";
    case EBUSY: return "the file is in use";
    case ENAMETOOLONG: return "the name is too long";
    case EMFILE:
    case ENFILE: return "too many files are open";
    case EIO: return "the disk could not be read or written";
    default: return std::strerror(value);
  }
}

std::string creation_errno_text(int value) {
  return value == ENOENT ? "the folder does not exist" : errno_text(value);
}

}  // namespace pack
