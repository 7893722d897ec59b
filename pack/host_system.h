// The few host services that the standard library does not offer: terminal
// tests, local time, file times and the folder of the running program.
// Everything POSIX-specific in the kit builder lives behind this header.
#pragma once

#include <stdint.h>

#include <filesystem>

#include "pack/dos_time.h"

namespace pack {

bool stderr_is_terminal();

CivilTime local_civil_time(int64_t unix_seconds);
int64_t local_seconds(const CivilTime& civil);

// Modification time in seconds since 1970, a fraction of a second rounded up
// to the next whole one; false when it cannot be read.
bool file_modified_seconds(const std::filesystem::path& file, int64_t& seconds);
bool set_file_modified_seconds(const std::filesystem::path& file, int64_t seconds);

// The folder that holds the running executable (empty when unknown).
std::filesystem::path own_program_folder();

}  // namespace pack
