// The process's DOS file handles and the open files behind them.
#pragma once

#include <stdint.h>

#include <array>
#include <optional>

#include "dos/host/file_system.h"
#include "dos/host/host_dos.h"

namespace dos::host {

struct OpenFile {
  int file;             // the back end's open file; a host descriptor for a standard stream
  uint8_t access_mode;  // 0 read, 1 write, 2 both
  bool standard;        // one of the process's standard streams: never closed on the host
};

class HandleTable {
 public:
  // Closes every file on the back end that opened it (none before the first
  // reset) and opens handles 0, 1 and 2 on the standard streams.
  void reset(FileSystem* back_end);
  // The lowest free handle, or nothing when the table is full.
  std::optional<uint16_t> free_handle() const;
  void put(uint16_t handle, OpenFile file);
  // The file behind a handle, or null when the handle is not open.
  OpenFile* find(uint16_t handle);
  // Frees the handle; the caller closes the file unless it is a standard stream.
  void remove(uint16_t handle);

 private:
  std::array<std::optional<OpenFile>, HANDLE_TABLE_SIZE> files_;
};

}  // namespace dos::host
