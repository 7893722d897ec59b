// Folders reached without following a symbolic link: each component of the
// way is opened from the descriptor of the one before it and must be a
// folder itself, so that a link swapped in for one at any moment fails the
// walk instead of leading elsewhere. Shared by the host DOS layer and
// meldor-pack's extract, which then create, rename and remove names relative
// to the folder's descriptor.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace posix {

// Opens the folder `folder` (components joined by slashes; "." and ".."
// taken as they are; empty for `base` itself; from the root when it starts
// with a slash) from `base`, a folder descriptor or AT_FDCWD. The result is
// a descriptor for the *at calls (O_PATH), or -1 with errno set: ELOOP or
// ENOTDIR where a component is a link or no folder. Uses openat2 with
// RESOLVE_NO_SYMLINKS where the kernel has it, else a walk of openat calls.
int open_folder_without_links(int base, const std::string& folder);

// The same for the components of a path below `base`, making each missing
// one (with `mode`) on the way.
int make_folders_without_links(int base, const std::vector<std::string>& components, mode_t mode);

// Creates a new regular file in `folder` under a fresh name that is no DOS
// name (it starts with a dot), opened for reading and writing; the name
// goes to `name`. -1 with errno set when it cannot.
int create_fresh_file(int folder, mode_t mode, std::string& name);

// Renames `from` to `to` in the folders given, replacing nothing: EEXIST
// when `to` exists.
int rename_without_replacing(int from_folder, const std::string& from, int to_folder, const std::string& to);

}  // namespace posix
