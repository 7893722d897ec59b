// The host's own file system as the back end of the DOS file services: the
// one the programs use. Its open files are host file descriptors, so it also
// serves the process's standard streams.
#pragma once

#include <memory>

#include "dos/host/file_system.h"

namespace dos::host {

// A fresh instance, with a cache of its own of the folders it has looked in:
// each machine gets one.
std::shared_ptr<FileSystem> make_host_file_system();

// The one that serves the standard streams, whatever back end holds the files.
FileSystem& standard_streams();

}  // namespace dos::host
