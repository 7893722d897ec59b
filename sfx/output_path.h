// The output file's name: destination, stored path (with /P) and entry name,
// refused when the archive's part of it could leave the destination.
#pragma once

namespace sfx {

// Builds the path into `path` (OUTPUT_PATH_SIZE bytes) and returns where the
// archive's part of it (stored path and name) starts. Null, after one line
// naming the entry, when the name or stored path is unsafe or the path does
// not fit; the exit level is then raised to at least 1.
const char* build_output_path(const char* destination, char* path);

// The line "`reason``part`" for an entry that is not extracted; the exit
// level becomes at least 1.
void refuse_entry(const char* reason, const char* part);
extern const char UNSAFE_NAME[];

}  // namespace sfx
