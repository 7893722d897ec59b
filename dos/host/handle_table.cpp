#include "dos/host/handle_table.h"

#include <fcntl.h>
#include <unistd.h>

namespace dos::host {

namespace {
constexpr int STANDARD_STREAMS = 3;
constexpr uint8_t READ_WRITE = 2;

// A process started with a standard stream closed would have its first open
// file take that number; give it the null device instead, as DOS gives NUL.
void ensure_standard_stream(int fd) {
  if (fcntl(fd, F_GETFD) != -1) return;
  const int null_fd = open("/dev/null", O_RDWR);
  if (null_fd != fd && null_fd != -1) {
    dup2(null_fd, fd);
    close(null_fd);
  }
}
}  // namespace

void HandleTable::reset(FileSystem* back_end) {
  for (std::optional<OpenFile>& file : files_) {
    if (file && !file->standard && back_end != nullptr) back_end->close(file->file);
    file.reset();
  }
  for (int fd = 0; fd < STANDARD_STREAMS; ++fd) {
    ensure_standard_stream(fd);
    files_[fd] = OpenFile{fd, READ_WRITE, true};
  }
}

std::optional<uint16_t> HandleTable::free_handle() const {
  for (uint16_t handle = 0; handle < files_.size(); ++handle) {
    if (!files_[handle]) return handle;
  }
  return std::nullopt;
}

void HandleTable::put(uint16_t handle, OpenFile file) { files_[handle] = file; }

OpenFile* HandleTable::find(uint16_t handle) {
  if (handle >= files_.size() || !files_[handle]) return nullptr;
  return &*files_[handle];
}

void HandleTable::remove(uint16_t handle) { files_[handle].reset(); }

}  // namespace dos::host
