#include "dos/host/handle_table.h"

#include "dos/host/host_file_system.h"

namespace dos::host {

namespace {
constexpr int STANDARD_STREAMS = 3;
constexpr uint8_t READ_WRITE = 2;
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
