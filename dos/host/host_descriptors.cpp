#include "dos/host/host_descriptors.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/host/host_paths.h"

namespace dos::host {

namespace {

// The errors of a write that found no more room: the disk, the user's quota
// or the largest file size.
bool disk_is_full(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

int host_whence(SeekMethod method) {
  return method == SEEK_FROM_START ? SEEK_SET : method == SEEK_FROM_CURRENT ? SEEK_CUR : SEEK_END;
}

}  // namespace

void HostDescriptors::opened(int fd, bool regular) {
  if (regular) positions_[fd] = 0;
}

void HostDescriptors::closed(int fd) { positions_.erase(fd); }

int64_t* HostDescriptors::kept_position(int fd) {
  const auto kept = positions_.find(fd);
  return kept == positions_.end() ? nullptr : &kept->second;
}

void HostDescriptors::give_to_host(int fd) {
  lseek(fd, static_cast<off_t>(positions_[fd]), SEEK_SET);
  positions_.erase(fd);
}

// Reads until `count` bytes or the end; a terminal gives what it has.
Transfer HostDescriptors::read(int fd, uint8_t* buffer, uint16_t count) {
  uint16_t total = 0;
  while (total < count) {
    int64_t* position = kept_position(fd);
    const size_t wanted = count - total;
    const ssize_t got = position != nullptr ? pread(fd, buffer + total, wanted, static_cast<off_t>(*position))
                                            : ::read(fd, buffer + total, wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == ESPIPE && position != nullptr) {
      give_to_host(fd);
      continue;
    }
    if (got < 0) return total > 0 ? Transfer{0, total} : Transfer{dos_error(errno, {}), 0};
    if (got == 0) break;
    total = static_cast<uint16_t>(total + got);
    if (position != nullptr) *position += got;
    if (total < count && position == nullptr && isatty(fd)) break;
  }
  return {0, total};
}

// Writes what the disk takes: fewer bytes than asked only when it is full.
Transfer HostDescriptors::write(int fd, const uint8_t* buffer, uint16_t count) {
  uint16_t total = 0;
  while (total < count) {
    int64_t* position = kept_position(fd);
    const size_t wanted = count - total;
    const ssize_t written = position != nullptr
                                ? pwrite(fd, buffer + total, wanted, static_cast<off_t>(*position))
                                : ::write(fd, buffer + total, wanted);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == ESPIPE && position != nullptr) {
      give_to_host(fd);
      continue;
    }
    if (written < 0 && !disk_is_full(errno) && total == 0) return {dos_error(errno, {}), 0};
    if (written <= 0) break;
    total = static_cast<uint16_t>(total + written);
    if (position != nullptr) *position += written;
  }
  return {0, total};
}

// A position before the start fails (the host says so for its own), one
// past the end is kept; the end is the file's size as the host has it now,
// whatever another handle wrote.
Position HostDescriptors::seek(int fd, int64_t distance, SeekMethod method) {
  int64_t* position = kept_position(fd);
  if (position != nullptr && method != SEEK_FROM_END) {
    const int64_t moved = (method == SEEK_FROM_START ? 0 : *position) + distance;
    if (moved < 0) return {ERROR_GENERAL_FAILURE, 0};
    *position = moved;
    return {0, static_cast<uint32_t>(moved)};
  }
  const off_t moved = lseek(fd, static_cast<off_t>(distance), host_whence(method));
  if (moved >= 0) {
    if (position != nullptr) *position = moved;
    return {0, static_cast<uint32_t>(moved)};
  }
  // A device has no position: DOS reports 0.
  if (errno == ESPIPE) {
    if (position != nullptr) positions_.erase(fd);
    return {0, 0};
  }
  return {dos_error(errno, {}), 0};
}

// A file written to its end, as most are, keeps its size without the
// cost of a truncation.
uint16_t HostDescriptors::truncate(int fd) {
  const int64_t* kept = kept_position(fd);
  const off_t position = kept != nullptr ? static_cast<off_t>(*kept) : lseek(fd, 0, SEEK_CUR);
  struct stat info;
  if (position < 0 || (fstat(fd, &info) == 0 && info.st_size == position)) return 0;
  if (ftruncate(fd, position) != 0) return dos_error(errno, {});
  return 0;
}

}  // namespace dos::host
