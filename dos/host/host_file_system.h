// The host's own file system as the back end of the DOS file services: the
// one the programs use. Its open files are host file descriptors, so it also
// serves the process's standard streams.
#pragma once

#include <memory>

#include "dos/host/file_system.h"

namespace dos::host {

// The one instance; it keeps no state of its own.
std::shared_ptr<FileSystem> host_file_system();

}  // namespace dos::host
