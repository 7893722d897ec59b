// The host's own file system as the back end of the DOS file services: the
// one the programs use. Its open files are host file descriptors, so it also
// serves the process's standard streams.
//
// What another program changes while this one runs is seen at the next DOS
// call that looks at it: each call walks its path again (what one call
// looked up serves only its own open, create or delete), reads and writes
// reach the file as it is then, and a seek from the end finds its size then.
// Folder listings are kept between calls by the rule of directory_cache.h.
#pragma once

#include <memory>

#include "dos/host/file_system.h"

namespace dos::host {

// A fresh instance, with a cache of its own of the folders it has looked in:
// each machine gets one.
std::shared_ptr<FileSystem> make_host_file_system();

// The one that serves the standard streams, whatever back end holds the files.
FileSystem& standard_streams();

// A process started with standard stream `fd` closed would have its first
// open file take that number: the stream gets the null device instead, as
// DOS gives NUL.
void ensure_standard_stream(int fd);

}  // namespace dos::host
