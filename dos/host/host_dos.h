// Set-up of the emulated DOS machine on the host.
//
// The host programs' process entry builds the machine from the process (see
// process_entry.cpp). In-process tests of the core call reset_machine() with a
// configuration of their own: memory size, DOS version, command line,
// environment, a console captured into strings, files in memory, a disk that
// fills up, and an exit that does not end the test process.
#pragma once

#include <stdint.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/services.h"

namespace dos::host {

class FileSystem;

constexpr uint32_t PARAGRAPH_BYTES = 16;
constexpr uint32_t DEFAULT_ARENA_PARAGRAPHS = 0xA000;  // 640 KB
// DOS keeps at most 126 characters of command tail before its carriage return.
constexpr size_t COMMAND_TAIL_LIMIT = 126;
// DOS's handle table holds 20 handles per process.
constexpr uint16_t HANDLE_TABLE_SIZE = 20;

constexpr uint32_t paragraphs_for_bytes(uint32_t bytes) {
  return (bytes + PARAGRAPH_BYTES - 1) / PARAGRAPH_BYTES;
}

// Sizes the arena so that, once the program's block has been cut to
// `program_block` paragraphs and `allocations` have been taken in this order,
// the largest free block is exactly `largest_free` paragraphs.
struct FreeBlockTarget {
  uint16_t largest_free;
  uint16_t program_block;
  std::vector<uint16_t> allocations;
};

struct MachineConfig {
  // Conventional memory, counted from segment 0; ignored when
  // `free_block_target` is set.
  uint32_t arena_paragraphs = DEFAULT_ARENA_PARAGRAPHS;
  std::optional<FreeBlockTarget> free_block_target;
  Version version = {5, 0};
  // The words after the program name; the command tail is built from them.
  std::vector<std::string> arguments;
  std::vector<std::string> environment = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS"};
  // Written after the environment strings (DOS 3 and later).
  std::string own_path;
  // Console: when set, standard output (function 02h, writes to handles 1
  // and 2) and the screen go to strings, and the keys are read from `keys`.
  // As with real input, a key awaited after the end of the keys reads as 'N',
  // so that a question never waits for ever.
  bool capture_console = false;
  std::string keys;
  // Where files live: the host's own file system when null, or another back
  // end (see file_system.h), such as the one in memory_file_system.h.
  std::shared_ptr<FileSystem> file_system;
  // Bytes the disk still takes: a write beyond them stores only the rest.
  std::optional<uint64_t> disk_free_bytes;
  // Called by exit_process instead of ending the process; may throw.
  std::function<void(uint8_t)> exit_hook;
};

// Builds a fresh machine for the calling thread: arena, environment block, program segment prefix,
// the DTA at PSP:0080, closed file handles. Returns false, leaving the command
// tail empty, when the arguments exceed COMMAND_TAIL_LIMIT.
bool reset_machine(const MachineConfig& config);

// The command tail DOS passes for these words: a leading space, the words
// separated by single spaces; empty without words. Fails beyond the limit.
std::optional<std::string> format_command_tail(const std::vector<std::string>& words);

// What the program wrote to standard output and to the screen while the
// console is captured.
const std::string& captured_output();
const std::string& captured_screen();
void clear_captured_console();

// Whether a key is left of the captured `keys`.
bool keys_left();

}  // namespace dos::host
