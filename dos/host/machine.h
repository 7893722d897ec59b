// The state of the emulated DOS machine that the host services share.
#pragma once

#include <stdint.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dos/host/file_system.h"
#include "dos/host/handle_table.h"
#include "dos/host/memory_arena.h"
#include "dos/services.h"

namespace dos::host {

struct Console {
  bool captured = false;
  std::string keys;  // captured: the keys still to come
  size_t next_key = 0;
  std::string output;  // captured: standard output
  std::string screen;  // captured: direct console output
  bool output_is_terminal = false;
};

struct Machine {
  MemoryArena arena;
  Version version = {5, 0};
  uint16_t psp_segment = 0;
  FarPtr<uint8_t> dta = nullptr;
  std::shared_ptr<FileSystem> file_system;
  HandleTable handles;
  Console console;
  std::optional<uint64_t> disk_free_bytes;
  std::function<void(uint8_t)> exit_hook;
};

// The calling thread's machine; its first use sets it up with the default
// configuration.
Machine& machine();

}  // namespace dos::host
