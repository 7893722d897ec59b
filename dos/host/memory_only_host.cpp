// The host side of the emulated machine where there is no POSIX system under
// it (the Windows build of meldor-pack): no host files and no terminal. Each
// machine's default disk is an empty one in memory, and its console must be
// captured (MachineConfig::capture_console), which serves the standard
// handles' reads and writes; what else reaches a standard handle (a seek, a
// date) finds no open file and ends the program with a message.
#include "dos/host/host_file_system.h"
#include "dos/host/memory_file_system.h"
#include "dos/host/terminal.h"

namespace dos::host {

std::shared_ptr<FileSystem> make_host_file_system() { return std::make_shared<MemoryFileSystem>(); }

FileSystem& standard_streams() {
  static MemoryFileSystem streams;
  return streams;
}

void ensure_standard_stream(int) {}

int read_input_byte(bool) { return END_OF_INPUT; }

int screen_fd() { return -1; }

}  // namespace dos::host
