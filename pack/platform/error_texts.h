// A failure of the system in the same words on every platform, rather than
// the C library's phrasing on one and Windows's on the other: errno's
// values here, and the Windows system's codes through error_text() in
// host_system.h, which come to the same words.
#pragma once

#include <string>

namespace pack {

// "no such file or folder", "permission denied", "the disk is full", ...;
// a value without words of its own keeps the C library's.
std::string errno_text(int value);

// What a failure to create a new file means in plain words: a name that is
// not found is a folder that does not exist.
std::string creation_errno_text(int value);

}  // namespace pack
